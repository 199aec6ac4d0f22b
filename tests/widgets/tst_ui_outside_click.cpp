/*
 * Checks which mouse presses close a dialog that was passed to closeOnOutsideClick, and which
 * leave it open. A press is made as raw X event bytes and handed to the application's native event
 * filters after the pointer has been moved to the spot. A fresh main window stands behind the
 * dialogs in each test, and the point (140, 140) lies on that window but beside the dialogs. Where
 * a dialog must close, the test polls for it; where it must stay, events are processed first, so
 * that a delayed close would show.
 */
#include "widgets/outside_click.h"

#include "widgets/confirm_dialog.h"
#include "widgets/unsaved_changes_prompt.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <array>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A press as the X server reports it: the core event, or the XInput2 one that Qt asks for.
std::array<unsigned char, 64> xPress(bool input2, quint32 button)
{
    // Starts zeroed, so the bytes not written below have a fixed value. The XInput2 form holds its
    // kind in 16 bits at offset 8 and the button in 32 bits at offset 16; the core form has one
    // byte for the button.
    std::array<unsigned char, 64> event {};
    if (input2) {
        event[0] = 35;
        const quint16 kind = 4;
        std::memcpy(event.data() + 8, &kind, sizeof kind);
        std::memcpy(event.data() + 16, &button, sizeof button);
    } else {
        event[0] = 4;
        event[1] = static_cast<unsigned char>(button);
    }
    return event;
}

void pressAt(const QPoint &global, bool input2 = false, quint32 button = 1)
{
    // The event bytes carry no position, so the pointer itself has to be at the spot before the
    // press is reported.
    QCursor::setPos(global);
    auto event = xPress(input2, button);
    qintptr result = 0;
    // Only native event filters see this press. No widget receives a mouse event from it, so a
    // dialog that closes was closed through a filter.
    QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", event.data(), &result);
}

} // namespace

class TestOutsideClick : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each data row as well as each plain test, so a window or dialog
    // state cannot pass from one row to the next.
    void init()
    {
        m_window = new QWidget;
        m_window->setGeometry(100, 100, 600, 400);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup() { delete m_window; }

    void pressDecides_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("input2");
        QTest::addColumn<quint32>("button");
        QTest::addColumn<bool>("optedIn");
        QTest::addColumn<bool>("closes");
        QTest::newRow("main window") << u"outside"_s << false << 1u << true << true;
        QTest::newRow("main window, XInput2") << u"outside"_s << true << 1u << true << true;
        QTest::newRow("main window, right button") << u"outside"_s << false << 3u << true << true;
        // X reports wheel turns as presses of buttons from 4 up, so a filter that looked only at
        // the kind of event would close the dialog on scrolling.
        QTest::newRow("wheel over the main window") << u"outside"_s << true << 4u << true << false;
        QTest::newRow("inside the dialog") << u"inside"_s << false << 1u << true << false;
        QTest::newRow("beside every window") << u"desktop"_s << false << 1u << true << false;
        QTest::newRow("dialog not opted in") << u"outside"_s << false << 1u << false << false;
    }

    void pressDecides()
    {
        QFETCH(QString, where);
        QFETCH(bool, input2);
        QFETCH(quint32, button);
        QFETCH(bool, optedIn);
        QFETCH(bool, closes);
        QDialog dialog(m_window);
        dialog.setGeometry(300, 250, 200, 100);
        if (optedIn)
            widgets::closeOnOutsideClick(&dialog);
        // Created before the dialog opens, so that it counts each rejection; a single press must
        // cause exactly one.
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The window covers 100 to 699 across and 100 to 499 down, the dialog 300 to 499 and 250
        // to 349. So (20, 20) misses both, (140, 140) hits only the window, and the dialog's
        // centre is (399, 299).
        const QPoint point = where == u"inside"_s ? dialog.geometry().center()
            : where == u"desktop"_s               ? QPoint(20, 20)
                                                  : QPoint(140, 140);
        pressAt(point, input2, button);
        if (closes) {
            QTRY_VERIFY(!dialog.isVisible());
            QCOMPARE(rejected.size(), 1);
        } else {
            // Gives a close that was queued by the press its chance to run; without this the check
            // below could pass too early.
            QCoreApplication::processEvents();
            QVERIFY(dialog.isVisible());
            QCOMPARE(rejected.size(), 0);
        }
    }

    // The kit's confirmation answers Cancel to a press outside it; the unsaved-changes question
    // does not take part: a stray click must not decide what happens to the operator's changes.
    void questionsAnswerOutsidePresses_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("closes");
        QTest::newRow("confirmation") << u"confirm"_s << true;
        QTest::newRow("unsaved changes") << u"unsaved"_s << false;
    }

    void questionsAnswerOutsidePresses()
    {
        QFETCH(QString, question);
        QFETCH(bool, closes);
        widgets::UnsavedPromptWording wording;
        wording.texts = [](const QWidget *) {
            return widgets::UnsavedPromptTexts { u"Unsaved changes"_s, u"Save first?"_s, u"Cancel"_s, u"Discard"_s,
                u"Save"_s };
        };
        std::unique_ptr<QDialog> dialog;
        if (question == u"confirm"_s)
            dialog = std::make_unique<widgets::ConfirmDialog>(
                u"Delete"_s, u"Delete it?"_s, u"Cancel"_s, u"Delete"_s, m_window);
        else
            dialog = std::make_unique<widgets::UnsavedChangesPrompt>(wording, m_window);
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The dialog may first be placed over the middle of its parent, so it is moved to where it
        // cannot cover (140, 140).
        dialog->move(300, 250);
        pressAt(QPoint(140, 140));
        if (closes) {
            QTRY_VERIFY(!dialog->isVisible());
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
        } else {
            QCoreApplication::processEvents();
            QVERIFY(dialog->isVisible());
        }
        // Holds for both questions: a press outside may cancel or do nothing, but it must not
        // confirm.
        QCOMPARE(accepted.size(), 0);
    }

    // The press that closes the dialog's open list closes only the list, as anywhere else.
    void openListClosesFirst()
    {
        QDialog dialog(m_window);
        dialog.setGeometry(300, 250, 200, 100);
        auto *combo = new QComboBox(&dialog);
        combo->addItems({ u"Once"_s, u"Daily"_s, u"Weekly"_s });
        widgets::closeOnOutsideClick(&dialog);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        combo->showPopup();
        // The press must arrive while the list is the active popup, otherwise it would count as a
        // plain press outside the dialog.
        QTRY_VERIFY(QApplication::activePopupWidget());
        pressAt(QPoint(140, 140));
        QCoreApplication::processEvents();
        QVERIFY(dialog.isVisible());
    }

    // A question over the dialog answers for itself: the press closes it, not the dialog below.
    void onlyTheTopDialogCloses()
    {
        QDialog dialog(m_window);
        dialog.setGeometry(250, 200, 300, 200);
        widgets::closeOnOutsideClick(&dialog);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QDialog question(&dialog);
        question.setGeometry(320, 260, 160, 80);
        // Both dialogs have opted in, so only their stacking decides which one the press closes.
        widgets::closeOnOutsideClick(&question);
        question.open();
        QVERIFY(QTest::qWaitForWindowExposed(&question));
        pressAt(QPoint(260, 210)); // on the dialog, beside the question
        QTRY_VERIFY(!question.isVisible());
        QVERIFY(dialog.isVisible());
        // With the question gone the dialog is on top again, and the same kind of press now closes
        // it.
        pressAt(QPoint(140, 140));
        QTRY_VERIFY(!dialog.isVisible());
    }

    // A form keeps what the operator typed: a stray click does not throw it away.
    void formKeepsItsEdits_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("untouched form closes") << false;
        QTest::newRow("typed form stays") << true;
    }

    void formKeepsItsEdits()
    {
        QFETCH(bool, typed);
        QDialog dialog(m_window);
        dialog.setGeometry(300, 250, 200, 100);
        auto *name = new QLineEdit(u"Lamp"_s, &dialog);
        new QVBoxLayout(&dialog);
        dialog.layout()->addWidget(name);
        widgets::closeOnOutsideClick(&dialog, widgets::OutsideClick::keepsEdits);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Key events mark the field as edited, as an operator's typing does; setText would clear
        // that mark.
        if (typed)
            QTest::keyClicks(name, u" warm-up"_s);
        pressAt(QPoint(140, 140));
        if (typed) {
            QCoreApplication::processEvents();
            QVERIFY(dialog.isVisible());
            QCOMPARE(name->text(), u"Lamp warm-up"_s);
        } else {
            QTRY_VERIFY(!dialog.isVisible());
        }
    }

private:
    // Created in init and deleted in cleanup. The dialogs are locals of the tests, so they are
    // gone before their parent is deleted.
    QWidget *m_window = nullptr;
};

QTEST_MAIN(TestOutsideClick)
#include "tst_ui_outside_click.moc"
