/*
 * Checks that toggling a task by id flips the enabled flag of the matching entry and hands back a
 * list that is otherwise as before, order included. Two unlike tasks go in, and the first result
 * is fed back to prove that a second toggle undoes the first. Whole lists are compared, so a stray
 * change in a field that ScheduledTask's equality covers fails the test.
 */
#include "core/toggle_scheduled_task.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using core::ScheduledTask;

class TestScheduledTaskToggle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void togglesOnlyThatTask();
};

void TestScheduledTaskToggle::togglesOnlyThatTask()
{
    const QDateTime ran(QDate(2026, 3, 1), QTime(9, 30));
    // Disabled, with the last run at its one-time moment: a once task that has already run.
    const ScheduledTask once = ScheduledTask {}
                                   .withId(u"a"_s)
                                   .withName(u"Doors"_s)
                                   .withCommand(u"PON"_s)
                                   .withScheduleType(core::ScheduleType::once)
                                   .withOneTimeAt(ran)
                                   .withLastRunAt(ran)
                                   .withEnabled(false);
    // Enabled is not set here; the last check expects false after one toggle, so a new task must
    // start enabled.
    const ScheduledTask weekly = ScheduledTask {}
                                     .withId(u"b"_s)
                                     .withTarget(core::ScheduleTarget::group)
                                     .withTargetGroupId(u"g1"_s)
                                     .withScheduleType(core::ScheduleType::weekly)
                                     .withTimeOfDay(u"07:00"_s)
                                     .withWeekdays({ 1, 5 });
    const QList<ScheduledTask> tasks { once, weekly };

    const auto switchedOn = core::toggleScheduledTask(tasks, u"a"_s);
    // Switched back on, a once task that has run keeps lastRunAt and so does not run again.
    QCOMPARE(switchedOn, (QList<ScheduledTask> { once.withEnabled(true), weekly }));
    QCOMPARE(core::toggleScheduledTask(switchedOn, u"a"_s), tasks);

    // Ids compare as exact texts; an unknown id changes nothing, so nothing counts as edited.
    QCOMPARE(core::toggleScheduledTask(tasks, u"A"_s), tasks);
    QCOMPARE(core::toggleScheduledTask(tasks, u"b"_s).at(1), weekly.withEnabled(false));
}

QTEST_GUILESS_MAIN(TestScheduledTaskToggle)
#include "tst_scheduled_task_toggle.moc"
