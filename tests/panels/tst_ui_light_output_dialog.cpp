/*
 * Opens a LightOutputDialog on a scripted projector, acts as its operator, and compares what the
 * widgets show, which setting lines arrived and which notice is up. Most cases build an
 * AdjustmentProjector, script its replies where needed, call open(), and then reach the widgets by
 * object name through child() and shown(). Queries start with QVX and changes with VXX; settings()
 * is compared against the changes, so an empty list there means the operator's gesture sent
 * nothing. Scripted replies have to be in place before the dialog opens, because it reads the
 * projector at that point. The last case builds its dialog directly because it has to close it in
 * the middle of that reading.
 */
#include "adjustment_fixture.h"

#include "l10n/app_localizations.h"
#include "panels/light_output_session.h"
#include "panels/ui/light_output_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

using namespace Qt::StringLiterals;
using panels::LightOutputDialog;
using panels::ValueSlider;
using testing::AdjustmentProjector;
using testing::ProjectorMood;

class TestLightOutputDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void readBackIsShown_data();
    void readBackIsShown();
    void operatorActionsSend_data();
    void operatorActionsSend();
    void pressOnTheTrackDragsFromThere();
    void gestureEndingWhereItBeganSendsNothing_data();
    void gestureEndingWhereItBeganSendsNothing();
    void escapeClosesTheOpenListFirst();
    void refusedChangeIsSaidAndKept();
    void closingWhileReadingSendsNothing();

private:
    // QVERIFY returns from the function it stands in, so after a failed open the failure is
    // recorded and the calling test goes on with its next line.
    void open(AdjustmentProjector &projector) { QVERIFY(m_dialog.open(projector)); }
    template<typename T>
    T *child(const QString &name) const
    {
        return m_dialog.child<T>(name);
    }
    // The text comes back with its unit, such as "75%", so expected values in the tables carry the
    // percent sign too.
    QString shown(const QString &name) const { return child<QLabel>(name)->text(); }

    // Started in init() and stopped in cleanup() around each data row. A test may call open() more
    // than once, as operatorActionsSend() does to get a second dialog.
    testing::DialogUnderTest<LightOutputDialog> m_dialog;
};

void TestLightOutputDialog::init()
{
    m_dialog.start();
}

void TestLightOutputDialog::cleanup()
{
    m_dialog.stop();
}

// Index 0 starts in Standard with 100% and 100%, index 1 in User 1 with 70% and 85%. The maximum
// can be changed only in the User 1 row; the other rows expect its slider disabled.
void TestLightOutputDialog::readBackIsShown_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<ProjectorMood>("mood");
    QTest::addColumn<QString>("lopi2"); // the reply line to "QVX:LOPI2", when set
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("light");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<bool>("maximumEnabled");
    QTest::addColumn<QString>("notice");

    QTest::newRow("simulated, normal") << 0 << ProjectorMood::simulated << QString() << u"Standard"_s << u"100%"_s
                                       << u"100%"_s << false << u"none"_s;
    QTest::newRow("simulated, user 1") << 1 << ProjectorMood::simulated << QString() << u"User 1"_s << u"70%"_s
                                       << u"85%"_s << true << u"none"_s;
    // The projector counts in tenths of a percent: +00750 is 750, shown as 75%.
    QTest::newRow("LOPI2=+00750") << 0 << ProjectorMood::simulated << u"00LOPI2=+00750"_s << u"Standard"_s
                                  << u"75%"_s << u"100%"_s << false << u"none"_s;
    // A reply that is no number leaves the light output at 100% and raises no notice, unlike the
    // refusal in the next row.
    QTest::newRow("unreadable LOPI2") << 0 << ProjectorMood::simulated << u"00LOPI2=high"_s << u"Standard"_s
                                      << u"100%"_s << u"100%"_s << false << u"none"_s;
    QTest::newRow("ER401") << 0 << ProjectorMood::simulated << u"ER401"_s << u"Standard"_s << u"100%"_s << u"100%"_s
                           << false << u"readRefused ER401"_s;
    // Index 1 is chosen on purpose for the failing rows: a successful read would show User 1, 70%
    // and 85%. Seeing Standard, 100% and 100% proves that the dialog kept its defaults.
    QTest::newRow("no answer") << 1 << ProjectorMood::silent << QString() << u"Standard"_s << u"100%"_s << u"100%"_s
                               << false << u"noAnswer"_s;
    QTest::newRow("nobody listens") << 1 << ProjectorMood::absent << QString() << u"Standard"_s << u"100%"_s
                                    << u"100%"_s << false << u"noAnswer"_s;
    QTest::newRow("wrong password") << 1 << ProjectorMood::wrongPassword << QString() << u"Standard"_s << u"100%"_s
                                    << u"100%"_s << false << u"wrongLogin"_s;
    QTest::newRow("wrong password, refused before") << 1 << ProjectorMood::refusedBefore << QString() << u"Standard"_s
                                                    << u"100%"_s << u"100%"_s << false << u"wrongLogin"_s;
}

void TestLightOutputDialog::readBackIsShown()
{
    QFETCH(int, index);
    QFETCH(ProjectorMood, mood);
    QFETCH(QString, lopi2);
    AdjustmentProjector projector(index, mood);
    // The entry is the query, an equals sign and the reply, and the reply has an equals sign of
    // its own: "QVX:LOPI2=00LOPI2=+00750".
    if (!lopi2.isEmpty())
        testing::setReplies(projector, { u"QVX:LOPI2="_s + lopi2 });
    open(projector);

    // Page 1 is expected in every row, so a failed read still ends on the same page as a good one,
    // with the notice telling them apart.
    QCOMPARE(child<QStackedWidget>(QString())->currentIndex(), 1);
    QTEST(child<QComboBox>(u"operatingMode"_s)->currentText(), "mode");
    QTEST(shown(u"lightOutputValue"_s), "light");
    QTEST(shown(u"maxLightOutputValue"_s), "maximum");
    QFETCH(bool, maximumEnabled);
    QCOMPARE(child<ValueSlider>(u"maxLightOutputSlider"_s)->isEnabled(), maximumEnabled);
    // The hint and the slider are opposites: the hint is visible exactly when the maximum cannot
    // be moved.
    QCOMPARE(child<QLabel>(u"maxLightOutputHint"_s)->isVisible(), !maximumEnabled);
    QTEST(testing::noticeKind(m_dialog->session().problem()), "notice");
    QCOMPARE(m_dialog->notice()->isVisible(), m_dialog->session().problem().has_value());
    // The order counts here: mode first, then light output, then maximum. The ER401 row passes
    // through this check as well, so a refused LOPI2 must not keep LOPI3 from being asked.
    if (mood == ProjectorMood::simulated)
        QCOMPARE(projector.fake().commands(), (QStringList { u"QVX:OPEI1"_s, u"QVX:LOPI2"_s, u"QVX:LOPI3"_s }));
    // A wrong password is offered once in each letter case, and not again once refused in both.
    if (mood == ProjectorMood::wrongPassword || mood == ProjectorMood::refusedBefore)
        QCOMPARE(projector.connectionsSince(), mood == ProjectorMood::wrongPassword ? 2 : 0);
}

void TestLightOutputDialog::operatorActionsSend_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("setup"); // query=reply lines the projector starts with
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("shown"); // light output / maximum
    QTest::addColumn<QString>("reread"); // what a second dialog reads back

    // The number after "mode" is a position in the list, not the projector's code: position 4 is
    // User 2 and goes out as +00102, position 3 is User 1 and goes out as +00101.
    QTest::newRow("choose user 2") << 0 << QStringList() << u"mode 4"_s << QStringList { u"VXX:OPEI1=+00102"_s }
                                   << u"100% 100%"_s << u"User 2 100% 100%"_s;
    QTest::newRow("release the light output at 75")
        << 0 << QStringList() << u"light 75"_s << QStringList { u"VXX:LOPI2=+00750"_s } << u"75% 100%"_s
        << u"Standard 75% 100%"_s;
    QTest::newRow("maximum released at 100") << 1 << QStringList() << u"max 100"_s
                                             << QStringList { u"VXX:LOPI3=+01000"_s } << u"70% 100%"_s
                                             << u"User 1 70% 100%"_s;
    // The projector limits the light output itself: the lowered value is shown, not sent.
    QTest::newRow("maximum lowered below the light output")
        << 1 << QStringList() << u"max 50"_s << QStringList { u"VXX:LOPI3=+00500"_s } << u"50% 50%"_s
        << u"User 1 50% 50%"_s;
    // In Standard the light output of 90 stands above the stored maximum of 60. Switching to User
    // 1 brings the maximum into force, so 90 is shown as 60, while the mode is the only setting
    // sent.
    QTest::newRow("normal at 90 to user 1 with a maximum of 60")
        << 0 << QStringList { u"QVX:LOPI2=00LOPI2=+00900"_s, u"QVX:LOPI3=00LOPI3=+00600"_s } << u"mode 3"_s
        << QStringList { u"VXX:OPEI1=+00101"_s } << u"60% 60%"_s << u"User 1 60% 60%"_s;
    // The reverse case: User 1 holds the light output under 85, but in Eco the stored maximum does
    // not apply, so 100 is accepted and the maximum still reads 85%.
    QTest::newRow("eco lets the light output reach 100")
        << 1 << QStringList() << u"mode 1; light 100"_s
        << QStringList { u"VXX:OPEI1=+00001"_s, u"VXX:LOPI2=+01000"_s } << u"100% 85%"_s << u"Eco 100% 85%"_s;
}

void TestLightOutputDialog::operatorActionsSend()
{
    QFETCH(int, index);
    QFETCH(QStringList, setup);
    QFETCH(QString, action);
    AdjustmentProjector projector(index);
    testing::setReplies(projector, setup);
    open(projector);
    auto *mode = child<QComboBox>(u"operatingMode"_s);

    // An action is one or more steps parted by semicolons, each a word and a number. "mode 1;
    // light 100" gives two steps, and trimming removes the blank that would otherwise become an
    // empty first word.
    for (const QString &step : action.split(u';')) {
        const QStringList words = step.trimmed().split(u' ');
        const double value = words.at(1).toDouble();
        // Counted before the step acts, so the wait at the end of the loop sees the setting even
        // if it arrives at once.
        const qsizetype before = projector.settings().size();
        if (words.at(0) == u"mode"_s) {
            mode->setCurrentIndex(words.at(1).toInt());
            // QComboBox emits activated() only for a choice made by the user, not for
            // setCurrentIndex(), so the test has to emit it to stand in for the operator.
            Q_EMIT mode->activated(mode->currentIndex());
        } else if (words.at(0) == u"light"_s) {
            testing::dragSlider(child<ValueSlider>(u"lightOutputSlider"_s), value, 40.0);
        } else if (words.at(0) == u"max"_s) {
            testing::dragSlider(child<ValueSlider>(u"maxLightOutputSlider"_s), value, 90.0);
        }
        // One setting at a time here, so their order is known.
        QTRY_VERIFY(projector.settings().size() > before);
    }
    // The whole list is compared, so an additional setting, such as a lowered light output sent
    // along with the maximum, fails the row.
    QTEST(projector.settings(), "sent");
    QTEST(shown(u"lightOutputValue"_s) + u' ' + shown(u"maxLightOutputValue"_s), "shown");
    QVERIFY(!m_dialog->session().problem());

    // The projector keeps what it was told: a second dialog reads it back.
    open(projector);
    QTEST(child<QComboBox>(u"operatingMode"_s)->currentText() + u' ' + shown(u"lightOutputValue"_s) + u' '
            + shown(u"maxLightOutputValue"_s),
        "reread");
}

// A press beside the handle puts it under the pointer and drags it from there; only the release
// sends, once.
void TestLightOutputDialog::pressOnTheTrackDragsFromThere()
{
    AdjustmentProjector projector;
    open(projector);
    auto *slider = child<ValueSlider>(u"lightOutputSlider"_s);
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4, y));
    // A quarter of the width need not map to exactly 25, so the test only asks that the handle has
    // clearly left its old place and followed the press.
    QVERIFY2(slider->shownValue() < 40, qPrintable(QString::number(slider->shownValue())));
    QTest::mouseMove(slider, QPoint(slider->width() * 3 / 4, y));
    const double released = slider->shownValue();
    QVERIFY2(released > 60 && released < 90, qPrintable(QString::number(released)));
    // The button is still down: neither the press nor the move may have sent anything.
    QCOMPARE(projector.settings(), QStringList());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, y));
    // The label loses its percent sign and gains a zero to make tenths: "75%" becomes "75" and
    // then +00750. The fixed +00 fits two-digit percentages only, which the bounds of 60 and 90
    // above ensure.
    const QString percent = shown(u"lightOutputValue"_s).chopped(1);
    QTRY_COMPARE(projector.settings(), QStringList { u"VXX:LOPI2=+00"_s + percent + u'0' });
}

void TestLightOutputDialog::gestureEndingWhereItBeganSendsNothing_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("click on the handle") << u"click"_s;
    QTest::newRow("drag away and back") << u"away and back"_s;
}

void TestLightOutputDialog::gestureEndingWhereItBeganSendsNothing()
{
    QFETCH(QString, gesture);
    AdjustmentProjector projector;
    open(projector);
    auto *slider = child<ValueSlider>(u"lightOutputSlider"_s);
    const int before = slider->value();
    const QPoint handle = testing::handleCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    // Confirms that the press took hold of the handle; without that, the unchanged value at the
    // end would prove nothing.
    QVERIFY(slider->isSliderDown());
    if (gesture == u"away and back"_s) {
        QTest::mouseMove(slider, QPoint(slider->width() / 4, handle.y()));
        // The value has to change on the way, otherwise the return to the handle would not test a
        // drag that was undone.
        QVERIFY(slider->value() != before);
        QTest::mouseMove(slider, handle);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, handle);
    QCOMPARE(slider->value(), before);
    // With no background task running there is no send under way, so the empty list below can be
    // checked without waiting.
    QCOMPARE(core::detachedTasksRunning(), 0);
    QCOMPARE(projector.settings(), QStringList());
}

// Escape as the window system delivers it, to the dialog's window, which holds the keyboard while
// it is open: with the list open it closes only the list; the next one closes the dialog.
void TestLightOutputDialog::escapeClosesTheOpenListFirst()
{
    AdjustmentProjector projector;
    open(projector);
    auto *mode = child<QComboBox>(u"operatingMode"_s);
    QTest::mouseClick(mode, Qt::LeftButton);
    QWidget *list = QApplication::activePopupWidget();
    // The active popup must be the list and not the dialog itself, or the first Escape would be
    // tested on the wrong widget.
    QVERIFY(list && list != m_dialog.get());
    QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(mode->currentText(), u"Standard"_s);
    QTest::keyClick(m_dialog->windowHandle(), Qt::Key_Escape);
    // Closing may also destroy the dialog, so the pointer is tested before it is used.
    QTRY_VERIFY(!m_dialog.get() || !m_dialog->isVisible());
    QCOMPARE(projector.settings(), QStringList());
}

void TestLightOutputDialog::refusedChangeIsSaidAndKept()
{
    AdjustmentProjector projector;
    // Only the change to User 1 is refused. The later change to Eco has no scripted refusal and
    // goes through.
    projector.fake().setReply(u"VXX:OPEI1=+00101"_s, "ER401");
    open(projector);
    QVERIFY(!m_dialog->notice()->isVisible());
    auto *mode = child<QComboBox>(u"operatingMode"_s);
    mode->setCurrentIndex(3);
    Q_EMIT mode->activated(3);
    QTRY_VERIFY(m_dialog->notice()->isVisible());
    QCOMPARE(m_dialog->notice()->text(), u"The projector refused the last change (ER401)."_s);
    // The refused choice stays in the list; the dialog does not jump back to the mode the
    // projector is still in.
    QCOMPARE(mode->currentText(), u"User 1"_s);
    // A change that goes through takes the warning away.
    mode->setCurrentIndex(1);
    Q_EMIT mode->activated(1);
    QTRY_VERIFY(!m_dialog->notice()->isVisible());
}

void TestLightOutputDialog::closingWhileReadingSendsNothing()
{
    AdjustmentProjector projector(1);
    // Each reply is held back for 200 ms, which leaves time to close the dialog after the queries
    // have arrived and before they are answered.
    projector.fake().setDelay(testing::FakeProjector::Step::reply, std::chrono::milliseconds(200));
    // QPointer turns null if closing already destroys the dialog, and the delete further down then
    // does nothing.
    QPointer dialog = new LightOutputDialog(projector.node(), core::ProjectorLink(testing::patientLinkTimeouts()));
    dialog->show();
    // All three queries must have reached the projector first, so that the close falls in the
    // middle of the reading.
    QTRY_COMPARE(projector.fake().lines().size(), 3);
    dialog->close();
    delete dialog;
    // The reads finish on their own and their replies go nowhere.
    QTRY_COMPARE(projector.fake().openConnectionCount(), 0);
    // Checked only after the last connection has gone, when nothing more can arrive over it.
    QCOMPARE(projector.settings(), QStringList());
}

QTEST_MAIN(TestLightOutputDialog)
#include "tst_ui_light_output_dialog.moc"
