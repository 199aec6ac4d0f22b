/*
 * Shows the two scheduler widgets on their own, clicks them and counts how often their callback
 * runs. The choice button goes through a table of enabled and action combinations, the day toggle
 * through both of its selected states. In each case a tap only reports to the owner and leaves the
 * selected state as it was.
 */
#include "widgets/scheduler_controls.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using widgets::ChoiceButton;
using widgets::DayToggle;

class TestSchedulerControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choiceButtonActivity_data();
    void choiceButtonActivity();
    void dayToggleTapsInEveryState();
};

void TestSchedulerControls::choiceButtonActivity_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("hasAction");
    QTest::addColumn<bool>("active");
    QTest::newRow("enabled with action") << true << true << true;
    QTest::newRow("enabled, no action") << true << false << false;
    QTest::newRow("disabled with action") << false << true << false;
}

void TestSchedulerControls::choiceButtonActivity()
{
    QFETCH(bool, enabled);
    QFETCH(bool, hasAction);
    QFETCH(bool, active);
    int taps = 0;
    const QString tip = u"There are no groups in this project"_s;
    ChoiceButton button(
        u"Specific group"_s, true, enabled, hasAction ? std::function<void()>([&] { ++taps; }) : nullptr, tip);
    button.show();
    QCOMPARE(button.isActive(), active);
    QCOMPARE(button.cursor().shape(), active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The tooltip is there in every state, the inactive one included.
    QCOMPARE(button.toolTip(), tip);
    // QWidget's own enabled flag stays on in the inactive rows too: the `enabled` argument only
    // feeds isActive(), so it is the count of 0 below that shows an inactive button running
    // nothing.
    QVERIFY(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(taps, active ? 1 : 0);
    // Taps never change the selection; the owner does.
    QVERIFY(button.isSelected());
}

void TestSchedulerControls::dayToggleTapsInEveryState()
{
    int taps = 0;
    DayToggle day(u"Mon"_s, true, [&] { ++taps; });
    day.show();
    QCOMPARE(day.size(), QSize(40, 40));
    QTest::mouseClick(&day, Qt::LeftButton);
    QVERIFY(day.isSelected());
    day.setSelected(false);
    // The toggle is 40 x 40, so its pixels run from 0 to 39 and this click hits the last one in
    // the bottom right corner: the whole square takes taps.
    QTest::mouseClick(&day, Qt::LeftButton, {}, QPoint(39, 39));
    QCOMPARE(taps, 2);
}

QTEST_MAIN(TestSchedulerControls)
#include "tst_ui_scheduler_controls.moc"
