/*
 * Types, clicks and tabs in a NumberSpinnerField and compares the text it shows with the texts it
 * hands to its owner. Most cases call make(), which places the field in a window beside a second
 * line edit that can take the focus away, and collects each callback in m_reported. Typed text
 * belongs to the editor until Enter or the loss of focus commits it; it is then snapped to the
 * step and handed on only if it differs from the owner's value. Arrow presses report at once.
 * Focus moves asynchronously, so the cases that depend on it wait for it before they go on.
 */
#include "panels/ui/number_spinner_field.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using panels::NumberSpinnerField;

class TestNumberSpinnerField : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void enterCommitsTypedText();
    void leavingWithLettersRestoresOwnerText();
    void onlyAChangedValueIsHandedOn_data();
    void onlyAChangedValueIsHandedOn();
    void escDropsTypingThenClosesTheDialog();
    void arrowStepsThenFocusLossSnaps();
    void holdingRepeatsUntilRelease();
    void ownerUpdateWaitsWhileTyping();

private:
    // The range is lowest value, highest value and step. Each test calls this itself, since text,
    // range and timings differ.
    void make(const QString &text, panels::SpinnerRange range, panels::SpinnerTimings timings = {});

    // Owns both widgets below as their parent. Once cleanup() resets it, m_field and m_other point
    // to nothing usable until the next make().
    std::unique_ptr<QWidget> m_window;
    NumberSpinnerField *m_field = nullptr;
    QLineEdit *m_other = nullptr;
    QStringList m_reported;
};

void TestNumberSpinnerField::init()
{
    m_reported.clear();
}

void TestNumberSpinnerField::cleanup()
{
    m_window.reset();
}

void TestNumberSpinnerField::make(const QString &text, panels::SpinnerRange range, panels::SpinnerTimings timings)
{
    m_window = std::make_unique<QWidget>();
    m_field = new NumberSpinnerField(
        text, range, [this](const QString &t) { m_reported << t; }, m_window.get(), timings);
    m_other = new QLineEdit(m_window.get());
    // Moved down so that it does not lie on top of the field, which would take its mouse presses.
    m_other->move(0, 40);
    m_window->show();
    // A widget gets the keyboard focus only in an active window, so the focus changes below depend
    // on this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The window hands its first field the focus; start from the other one.
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
    // Moving the focus off the field is itself a commit, so the list is emptied to count only what
    // the test does.
    m_reported.clear();
}

void TestNumberSpinnerField::enterCommitsTypedText()
{
    make(u"5"_s, { 0, 255, 1 });
    m_field->editor()->setFocus();
    // The plus sign checks that the number is rewritten and not passed through: "+12" is shown and
    // reported as "12".
    m_field->editor()->setText(u"+12"_s);
    QTest::keyClick(m_field->editor(), Qt::Key_Return);
    QCOMPARE(m_field->shownText(), u"12"_s);
    QCOMPARE(m_reported, QStringList { u"12"_s });
}

void TestNumberSpinnerField::leavingWithLettersRestoresOwnerText()
{
    make(u"5"_s, { 0, 255, 1 });
    m_field->editor()->setFocus();
    // The field must really hold the focus, or there would be no focus loss to trigger the commit.
    QTRY_VERIFY(m_field->editor()->hasFocus());
    m_field->editor()->setText(u"abc"_s);
    m_other->setFocus();
    QTRY_VERIFY(!m_field->editor()->hasFocus());
    QCOMPARE(m_field->shownText(), u"5"_s);
    // The owner's value is what it has already: nothing to hand on.
    QCOMPARE(m_reported, QStringList());
}

// The owner starts with 5 in each row. Keys are pressed in order, and "reported" lists everything
// handed on over the whole row, so a second report of the same value fails it.
void TestNumberSpinnerField::onlyAChangedValueIsHandedOn_data()
{
    QTest::addColumn<QString>("typed"); // empty: nothing typed
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<QString>("shown");

    const int enter = Qt::Key_Return;
    const int tab = Qt::Key_Tab;
    const int backtab = Qt::Key_Backtab;
    const int esc = Qt::Key_Escape;
    QTest::newRow("Tab without typing") << QString() << QList<int> { tab } << QStringList() << u"5"_s;
    QTest::newRow("Backtab without typing") << QString() << QList<int> { backtab } << QStringList() << u"5"_s;
    QTest::newRow("the same number written otherwise") << u"5.0"_s << QList<int> { tab } << QStringList() << u"5"_s;
    QTest::newRow("typed, then Tab") << u"12"_s << QList<int> { tab } << QStringList { u"12"_s } << u"12"_s;
    QTest::newRow("Enter, then Tab") << u"12"_s << QList<int> { enter, tab } << QStringList { u"12"_s } << u"12"_s;
    QTest::newRow("Enter twice") << u"12"_s << QList<int> { enter, enter } << QStringList { u"12"_s } << u"12"_s;
    // Snapped to the same value the owner has.
    QTest::newRow("snaps to the owner's value") << u"5.3"_s << QList<int> { enter, tab } << QStringList() << u"5"_s;
    QTest::newRow("Esc drops it") << u"9"_s << QList<int> { esc, tab } << QStringList() << u"5"_s;
    // Enter makes 12 the owner's value, so Esc goes back to 12 and not to the original 5.
    QTest::newRow("Esc after Enter keeps what was sent")
        << u"12"_s << QList<int> { enter, esc, tab } << QStringList { u"12"_s } << u"12"_s;
}

void TestNumberSpinnerField::onlyAChangedValueIsHandedOn()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, reported);
    QFETCH(QString, shown);
    make(u"5"_s, { 0, 255, 1 });
    QLineEdit *editor = m_field->editor();
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    if (!typed.isEmpty()) {
        // Typing must replace the 5 already there; otherwise its digit would mix with the typed
        // ones.
        editor->selectAll();
        QTest::keyClicks(editor, typed);
    }
    for (const int key : std::as_const(keys)) {
        // Keys go to whichever widget has the focus, as on a real keyboard. After a Tab that is no
        // longer the editor.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            QTRY_VERIFY(!editor->hasFocus());
    }
    QCOMPARE(m_reported, reported);
    QCOMPARE(m_field->shownText(), shown);
}

void TestNumberSpinnerField::escDropsTypingThenClosesTheDialog()
{
    QDialog dialog;
    QStringList reported;
    auto *field = new NumberSpinnerField(u"1.5"_s, { 0.7, 16.5, 0.1 }, [&](const QString &t) { reported << t; }, &dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    field->editor()->setFocus();
    QTRY_VERIFY(field->editor()->hasFocus());
    QTest::keyClicks(field->editor(), u"9"_s);
    QTest::keyClick(field->editor(), Qt::Key_Escape);
    QVERIFY(dialog.isVisible()); // the first Esc only drops the typing
    QCOMPARE(field->shownText(), u"1.5"_s);
    // With nothing typed to drop, the field lets Esc through, and QDialog closes on it.
    QTest::keyClick(field->editor(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(reported, QStringList());
}

void TestNumberSpinnerField::arrowStepsThenFocusLossSnaps()
{
    make(u"0"_s, { 0, 100, 1 });
    m_field->editor()->setFocus();
    QTRY_VERIFY(m_field->editor()->hasFocus());
    m_field->editor()->setText(u"12.34"_s);
    QTest::mousePress(m_field->upArrow(), Qt::LeftButton);
    QTest::mouseRelease(m_field->upArrow(), Qt::LeftButton);
    // One click gives two reports. The step is added to the typed number first, 12.34 + 1 = 13.34,
    // reported as 13.3; then the editor loses the focus and the value snaps to the whole step, 13.
    QCOMPARE(m_reported, (QStringList { u"13.3"_s, u"13"_s }));
    QVERIFY(!m_field->editor()->hasFocus());
    QCOMPARE(m_field->shownText(), u"13"_s);
}

void TestNumberSpinnerField::holdingRepeatsUntilRelease()
{
    // Short timings keep the test quick, and the high upper limit leaves room for many repeats.
    make(u"0"_s, { 0, 1000, 1 }, { std::chrono::milliseconds(100), std::chrono::milliseconds(10) });
    QTest::mousePress(m_field->upArrow(), Qt::LeftButton);
    QCOMPARE(m_reported, QStringList { u"1"_s }); // at once
    QTRY_VERIFY(m_reported.size() >= 4);
    QTest::mouseRelease(m_field->upArrow(), Qt::LeftButton);
    const qsizetype steps = m_reported.size();
    // Counting starts at 0 and each report adds 1, so the last text equals the number of reports.
    // A skipped or doubled step would break that.
    QCOMPARE(m_reported.last(), QString::number(steps));
    // Five times the shorter of the two timings, enough for a repeat that outlived the release to
    // show up.
    QTest::qWait(50);
    QCOMPARE(m_reported.size(), steps);
    QVERIFY(!m_field->editor()->hasFocus()); // arrows never take the focus
}

void TestNumberSpinnerField::ownerUpdateWaitsWhileTyping()
{
    make(u"5"_s, { 0, 255, 1 });
    m_field->setText(u"7"_s);
    QCOMPARE(m_field->shownText(), u"7"_s);
    m_field->editor()->setFocus();
    QTRY_VERIFY(m_field->editor()->hasFocus());
    m_field->editor()->setText(u"20"_s);
    // The editor has the focus and holds uncommitted text, so the owner's 9 must not overwrite the
    // 20.
    m_field->setText(u"9"_s);
    QCOMPARE(m_field->shownText(), u"20"_s);
    m_other->setFocus();
    // The list holds 20 alone, which also shows that the owner's own setText() calls with 7 and 9
    // are not reported back to it.
    QTRY_COMPARE(m_reported, QStringList { u"20"_s });
}

QTEST_MAIN(TestNumberSpinnerField)
#include "tst_ui_number_spinner_field.moc"
