/*
 * Tests when a task is due, how long to wait for the next minute, and what a scheduler pass sends,
 * logs and writes back. The two table tests call free functions with fixed instants and rely on
 * the time zone that main sets before anything else. The others work on SchedulerFixture, where a
 * fake clock gives the time and the dispatch callbacks record sends and log entries in place of
 * real ones. Closing the gate holds a send in the middle of a pass, so that a test can change the
 * tasks or start a second pass meanwhile.
 */
#include "automation/scheduler.h"
#include "core/scheduled_tasks_notifier.h"
#include "tests/support/core_printers.h"
#include "tests/support/fake_clock.h"
#include "tests/support/message_capture.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

using namespace Qt::StringLiterals;
using automation::Due;
using core::ScheduledTask;
using core::ScheduleTarget;
using core::ScheduleType;

namespace {

// Reads the numbers as wall clock time in the zone of the process, so the instant it names depends
// on the TZ value set in main.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// The ambiguous hour at the end of summer time can only be named through UTC.
QDateTime fromUtc(int y, int mo, int d, int h, int mi, int s = 0)
{
    // On 2026-10-25, 00:30 UTC is the first 02:30 (+2) and 01:30 UTC the second (+1); local()
    // could not tell them apart.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toLocalTime();
}

// The name follows from the id: "a" becomes "Task a", which is what the checks on ranNames()
// expect.
ScheduledTask daily(const QString &id, const QString &at)
{
    return ScheduledTask {}
        .withId(id)
        .withName(u"Task "_s + id)
        .withCommand(u"PON"_s)
        .withScheduleType(ScheduleType::daily)
        .withTimeOfDay(at);
}

// Built on daily(), so the time of day is kept and just the type and days differ. The id is fixed,
// so two of these cannot share a list and still be told apart.
ScheduledTask weekly(const QString &at, QList<int> weekdays)
{
    return daily(u"w"_s, at).withScheduleType(ScheduleType::weekly).withWeekdays(std::move(weekdays));
}

ScheduledTask once(const QString &id, const QDateTime &at)
{
    return ScheduledTask {}
        .withId(id)
        .withName(u"Task "_s + id)
        .withCommand(u"OSH:1"_s)
        .withScheduleType(ScheduleType::once)
        .withOneTimeAt(at);
}

// Sends that finish when the test opens the gate.
class Gate : public QObject {
    Q_OBJECT
public:
    // Read at the moment a send starts. A send that is already held waits for the signal, so
    // setting this to true by hand lets new sends through and leaves the held one waiting.
    bool open = true;
    void release()
    {
        // Set before the signal, so that a send started once the held one resumes finds the gate
        // open instead of waiting for a signal that has already gone.
        open = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

struct Recorded {
    QList<QString> sends; // "all:PON", "group g1:PON"
    QList<core::LogEntry> log;
    Gate gate;
};

// Notes the send before waiting, so a test can see that it has started while it is still held. The
// text is taken by value because the coroutine may outlive the caller's string; the Recorded
// object must outlive the coroutine.
QCoro::Task<void> recordSend(Recorded *recorded, QString what)
{
    recorded->sends.append(what);
    if (!recorded->gate.open)
        co_await qCoro(&recorded->gate, &Gate::opened);
}

// The scheduler is declared last and so destroyed first, while the clock, the tasks and the
// records it works with still exist. The callbacks capture this, so a fixture has to stay where it
// was created.
struct SchedulerFixture {
    testing::FakeClock clock { local(2026, 3, 2, 8, 0, 5) }; // a Monday
    core::ScheduledTasksNotifier tasks;
    Recorded recorded;
    std::unique_ptr<automation::Scheduler> scheduler;

    SchedulerFixture() { build(); }

    void build()
    {
        // The old scheduler goes before the new one is made, so two of them never work on the same
        // tasks.
        scheduler.reset();
        scheduler = std::make_unique<automation::Scheduler>(tasks, clock,
            automation::Scheduler::Dispatch {
                .sendToAll = [this](QString command) { return recordSend(&recorded, u"all:"_s + command); },
                .sendToGroup
                = [this](QString groupId,
                      QString command) { return recordSend(&recorded, u"group "_s + groupId + u':' + command); },
                .logEvent = [this](core::LogEntry entry) { recorded.log.append(std::move(entry)); },
            });
    }

    // One pass at the given local time, awaited to its end.
    void passAt(const QDateTime &now)
    {
        // The time is set first because the pass takes it from the clock. The gate must be open
        // here: with a held send this wait would not end, as nothing could release it. Tests that
        // hold a send call runDueTasks() themselves.
        clock.setNow(now);
        QCoro::waitFor(scheduler->runDueTasks());
    }

    // Returns a copy as of now, so call it again after each pass. An unknown id gives a default
    // task, not a failure.
    ScheduledTask task(const QString &id) const
    {
        for (const ScheduledTask &t : tasks.state()) {
            if (t.id == id)
                return t;
        }
        return {};
    }

    // Lists the names in the order the runs were logged, which can differ from the order the sends
    // started. Entries with another message key are left out.
    QStringList ranNames() const
    {
        QStringList names;
        for (const core::LogEntry &entry : recorded.log) {
            if (entry.message.key == u"logSchedulerRan")
                names << entry.message.params.value(u"name"_s, QString()).text();
        }
        return names;
    }
};

} // namespace

// Needed for Due as a table column; it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Due)

class TestScheduler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The rows below are written for this zone; make sure the process really runs in it.
        QCOMPARE(local(2026, 1, 15, 12, 0).offsetFromUtc(), 3600);
        // Summer is checked as well because a zone fixed at +1 would pass the winter line and then
        // break the rows about the clock change.
        QCOMPARE(local(2026, 7, 15, 12, 0).offsetFromUtc(), 7200);
    }

    void isTaskDue_data()
    {
        QTest::addColumn<ScheduledTask>("task");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<Due>("expected");
        const ScheduledTask eight = daily(u"d"_s, u"08:00"_s);

        // A daily task is due during the whole of its minute, from 08:00:00.000 to 08:00:59.999. A
        // second before it or from 08:01 on it is not, so a missed minute is not made up for.
        QTest::newRow("daily at its minute") << eight << local(2026, 3, 2, 8, 0, 0, 300) << Due::yes;
        QTest::newRow("daily at the end of its minute") << eight << local(2026, 3, 2, 8, 0, 59, 999) << Due::yes;
        QTest::newRow("daily a second early") << eight << local(2026, 3, 2, 7, 59, 59) << Due::no;
        QTest::newRow("daily the minute after") << eight << local(2026, 3, 2, 8, 1) << Due::no;
        // The last run blocks a task just within the same minute of the same date. A run at
        // 08:00:00.010 blocks 08:00:30, while one at 08:00 yesterday or a year earlier does not,
        // so comparing hour and minute alone would be wrong.
        QTest::newRow("daily already ran this minute")
            << eight.withLastRunAt(local(2026, 3, 2, 8, 0, 0, 10)) << local(2026, 3, 2, 8, 0, 30) << Due::no;
        QTest::newRow("daily ran yesterday")
            << eight.withLastRunAt(local(2026, 3, 1, 8, 0)) << local(2026, 3, 2, 8, 0, 1) << Due::yes;
        QTest::newRow("daily ran a year ago at the same minute")
            << eight.withLastRunAt(local(2025, 3, 2, 8, 0)) << local(2026, 3, 2, 8, 0, 1) << Due::yes;
        // 23:59 and 00:00 are neighbouring minutes on different dates; a run in the first must not
        // block the second.
        QTest::newRow("midnight after a run just before it")
            << daily(u"m"_s, u"00:00"_s).withLastRunAt(local(2026, 3, 1, 23, 59)) << local(2026, 3, 2, 0, 0, 1)
            << Due::yes;
        QTest::newRow("midnight already ran") << daily(u"m"_s, u"00:00"_s).withLastRunAt(local(2026, 3, 2, 0, 0))
                                              << local(2026, 3, 2, 0, 0, 40) << Due::no;
        QTest::newRow("single digits read as numbers")
            << daily(u"s"_s, u"8:5"_s) << local(2026, 3, 2, 8, 5, 1) << Due::yes;
        // A missing time is simply not due, while a text that cannot be read gets its own result,
        // so that the scheduler can report it.
        QTest::newRow("no time of day") << eight.withoutTimeOfDay() << local(2026, 3, 2, 8, 0, 1) << Due::no;
        QTest::newRow("unreadable time of day")
            << daily(u"x"_s, u"8h00"_s) << local(2026, 3, 2, 8, 0, 1) << Due::unreadableTimeOfDay;

        // 2026-03-07 is a Saturday, 2026-03-08 a Sunday.
        QTest::newRow("weekday on Monday")
            << weekly(u"09:30"_s, { 1, 2, 3, 4, 5 }) << local(2026, 3, 2, 9, 30, 1) << Due::yes;
        QTest::newRow("weekday on Saturday")
            << weekly(u"09:30"_s, { 1, 2, 3, 4, 5 }) << local(2026, 3, 7, 9, 30, 1) << Due::no;
        QTest::newRow("weekday on Sunday")
            << weekly(u"09:30"_s, { 1, 2, 3, 4, 5 }) << local(2026, 3, 8, 9, 30, 1) << Due::no;
        // Days are numbered from Monday as 1 to Sunday as 7, the numbering of QDate::dayOfWeek();
        // a 0 for Sunday would not match.
        QTest::newRow("Sunday is 7") << weekly(u"09:30"_s, { 7 }) << local(2026, 3, 8, 9, 30, 1) << Due::yes;
        // An empty list and an unset one mean the same: no day matches, not every day.
        QTest::newRow("empty weekdays") << weekly(u"09:30"_s, {}) << local(2026, 3, 2, 9, 30, 1) << Due::no;
        QTest::newRow("no weekdays") << weekly(u"09:30"_s, {}).withoutWeekdays() << local(2026, 3, 2, 9, 30, 1)
                                     << Due::no;
        QTest::newRow("weekly already ran this minute")
            << weekly(u"09:30"_s, { 1 }).withLastRunAt(local(2026, 3, 2, 9, 30)) << local(2026, 3, 2, 9, 30, 30)
            << Due::no;

        const ScheduledTask ten = once(u"o"_s, local(2026, 3, 2, 10, 0));
        // The moment must lie strictly in the past: 1 ms later is due, the exact moment is not
        // yet. There is no upper limit, so unlike a daily task this one is still due three days
        // later, as long as it has never run.
        QTest::newRow("once just after its moment") << ten << local(2026, 3, 2, 10, 0, 0, 1) << Due::yes;
        QTest::newRow("once at exactly its moment") << ten << local(2026, 3, 2, 10, 0) << Due::no;
        QTest::newRow("once long past, never ran") << ten << local(2026, 3, 5, 17, 42) << Due::yes;
        QTest::newRow("once that ran") << ten.withLastRunAt(local(2026, 3, 2, 10, 1)) << local(2026, 3, 2, 10, 2)
                                       << Due::no;
        QTest::newRow("once without a moment") << ten.withoutOneTimeAt() << local(2026, 3, 2, 10, 1) << Due::no;
        QTest::newRow("once ignores time of day and weekdays")
            << ten.withTimeOfDay(u"23:59"_s).withWeekdays({ 6 }) << local(2026, 3, 2, 10, 1) << Due::yes;

        // Summer time ends on 2026-10-25: 02:00-02:59 happens twice, first at +2, then at +1.
        const ScheduledTask twoThirty = daily(u"a"_s, u"02:30"_s);
        QTest::newRow("autumn: first 02:30") << twoThirty << fromUtc(2026, 10, 25, 0, 30, 5) << Due::yes;
        // The last run lies a full hour back, yet both instants read 02:30 on the same date. The
        // comparison therefore has to use the wall clock, not elapsed time, or the task would run
        // twice that night.
        QTest::newRow("autumn: second 02:30 after the first ran")
            << twoThirty.withLastRunAt(fromUtc(2026, 10, 25, 0, 30, 5)) << fromUtc(2026, 10, 25, 1, 30, 5) << Due::no;
        // Summer time starts on 2026-03-29: the clock goes from 01:59:59 to 03:00:00.
        QTest::newRow("spring: the minute after the gap is 03:00")
            << daily(u"t"_s, u"03:00"_s) << fromUtc(2026, 3, 29, 1, 0, 1) << Due::yes;
        // 01:30:01 UTC already reads 03:30:01 here. No minute that day reads 02:30, and the
        // skipped run is not moved to another time.
        QTest::newRow("spring: 02:30 does not occur that day")
            << twoThirty << fromUtc(2026, 3, 29, 1, 30, 1) << Due::no;
        // One-time tasks compare instants, not clock readings. The task is set for the second
        // 02:15 and now is the first 02:45: the reading is later, but the instant is 30 minutes
        // too early.
        QTest::newRow("once inside the repeated hour")
            << once(u"r"_s, fromUtc(2026, 10, 25, 1, 15)) << fromUtc(2026, 10, 25, 0, 45) << Due::no;
        QTest::newRow("once inside the repeated hour, its own instant passed")
            << once(u"r"_s, fromUtc(2026, 10, 25, 0, 15)) << fromUtc(2026, 10, 25, 0, 16) << Due::yes;
    }

    void isTaskDue()
    {
        QFETCH(ScheduledTask, task);
        QFETCH(QDateTime, now);
        QFETCH(Due, expected);
        QCOMPARE(automation::isTaskDue(task, now), expected);
    }

    void delayToNextMinute_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("expectedMs");
        QTest::addColumn<QDateTime>("expectedTick");
        QTest::newRow("started at 08:00:40") << local(2026, 3, 2, 8, 0, 40) << qint64(20000) << local(2026, 3, 2, 8, 1);
        // On the whole minute the wait is a full 60000 ms, not 0; otherwise a tick at 08:00:00.000
        // would be followed at once by another for the same minute.
        QTest::newRow("on a whole minute") << local(2026, 3, 2, 8, 0) << qint64(60000) << local(2026, 3, 2, 8, 1);
        QTest::newRow("just after a whole minute")
            << local(2026, 3, 2, 8, 0, 0, 1) << qint64(59999) << local(2026, 3, 2, 8, 1);
        QTest::newRow("before midnight") << local(2026, 3, 2, 23, 59, 59, 500) << qint64(500)
                                         << local(2026, 3, 3, 0, 0);
        // 00:59:30 UTC reads 01:59:30, and 30 seconds later the clock shows 03:00.
        QTest::newRow("into the spring gap")
            << fromUtc(2026, 3, 29, 0, 59, 30) << qint64(30000) << local(2026, 3, 29, 3, 0);
        // From the first 02:59:30 the next whole minute is the second 02:00. The reading goes back
        // by an hour, but the wait must still be 30 seconds.
        QTest::newRow("into the repeated hour")
            << fromUtc(2026, 10, 25, 0, 59, 30) << qint64(30000) << fromUtc(2026, 10, 25, 1, 0);
    }

    void delayToNextMinute()
    {
        QFETCH(QDateTime, now);
        QFETCH(qint64, expectedMs);
        QFETCH(QDateTime, expectedTick);
        QCOMPARE(automation::delayToNextMinute(now).count(), expectedMs);
        // Checks the two expected columns against each other, so that a row with a wrong number
        // shows up as such.
        QCOMPARE(now.addMSecs(expectedMs), expectedTick);
    }

    void timerFiresAtTheWholeMinute()
    {
        SchedulerFixture f;
        f.clock.setNow(local(2026, 3, 2, 8, 0, 59, 900));
        // Rebuilt so that the wait is planned from the new time: 100 ms remain until 08:01, where
        // the scheduler made at 08:00:05 would have planned 55 seconds.
        f.build();
        f.tasks.setTasks({ daily(u"a"_s, u"08:01"_s) });
        QCOMPARE(f.scheduler->nextTickAt(), local(2026, 3, 2, 8, 1));

        // Attached after build(), which replaces the scheduler the signal comes from.
        QSignalSpy passes(f.scheduler.get(), &automation::Scheduler::passFinished);
        // Fired before its minute by the local clock: it waits for the rest and runs nothing.
        f.clock.setNow(local(2026, 3, 2, 8, 0, 59, 950));
        f.scheduler->tick();
        QCOMPARE(passes.count(), 0);
        QCOMPARE(f.scheduler->nextTickAt(), local(2026, 3, 2, 8, 1));

        // The clock passes the minute before the event loop gets to run, so when the timer fires
        // it finds 08:01 reached and a pass takes place.
        f.clock.setNow(local(2026, 3, 2, 8, 1, 0, 20));
        QVERIFY(passes.wait());
        QCOMPARE(f.recorded.sends, QList<QString> { u"all:PON"_s });
        QCOMPARE(f.scheduler->nextTickAt(), local(2026, 3, 2, 8, 2));
    }

    void dailyRunsOncePerMinuteAndStaysEnabled()
    {
        SchedulerFixture f;
        f.tasks.setTasks({ daily(u"a"_s, u"08:00"_s) });
        f.passAt(local(2026, 3, 2, 8, 0, 0, 200));
        f.passAt(local(2026, 3, 2, 8, 0, 40));
        QCOMPARE(f.recorded.sends, QList<QString> { u"all:PON"_s });
        // Keeps the time of the first pass down to the millisecond; the pass at 08:00:40 neither
        // ran the task nor touched this value.
        QCOMPARE(f.task(u"a"_s).lastRunAt, std::optional(local(2026, 3, 2, 8, 0, 0, 200)));
        QVERIFY(f.task(u"a"_s).enabled);
        QCOMPARE(f.ranNames(), QStringList { u"Task a"_s });
        const core::LogEntry &entry = f.recorded.log.first();
        QCOMPARE(entry.severity, core::LogSeverity::info);
        QCOMPARE(entry.type, core::LogEventType::command);
        QVERIFY(!entry.deviceAddress && !entry.deviceName);

        f.passAt(local(2026, 3, 3, 8, 0, 0, 100));
        QCOMPARE(f.recorded.sends.size(), 2);
    }

    void onceRunsOnceAndIsSwitchedOff()
    {
        SchedulerFixture f;
        f.tasks.setTasks({ once(u"o"_s, local(2026, 3, 2, 7, 0)) });
        // More than three hours late, and it still runs. Switching it off then keeps the pass a
        // minute later from sending again; the stored last run is the time of the pass, not the
        // planned 07:00.
        f.passAt(local(2026, 3, 2, 10, 16, 0, 5));
        f.passAt(local(2026, 3, 2, 10, 17, 0, 5));
        QCOMPARE(f.recorded.sends, QList<QString> { u"all:OSH:1"_s });
        QVERIFY(!f.task(u"o"_s).enabled);
        QCOMPARE(f.task(u"o"_s).lastRunAt, std::optional(local(2026, 3, 2, 10, 16, 0, 5)));
    }

    void disabledTasksNeverRun()
    {
        SchedulerFixture f;
        f.tasks.setTasks(
            { daily(u"a"_s, u"08:00"_s).withEnabled(false), once(u"o"_s, local(2026, 3, 1, 7, 0)).withEnabled(false) });
        f.passAt(local(2026, 3, 2, 8, 0, 1));
        // Switched on later, the passed daily time is not caught up.
        automation::toggleScheduledTask(f.tasks, u"a"_s);
        f.passAt(local(2026, 3, 2, 8, 1, 1));
        QCOMPARE(f.recorded.sends, QList<QString>());
        QVERIFY(f.task(u"a"_s).enabled);
    }

    void groupTargets()
    {
        SchedulerFixture f;
        const ScheduledTask toGroup = daily(u"g"_s, u"08:00"_s).withTarget(ScheduleTarget::group);
        // The with... calls return changed copies, so toGroup itself stays without a group id and
        // the second task has none.
        f.tasks.setTasks({ toGroup.withTargetGroupId(u"g1"_s), toGroup.withId(u"n"_s).withName(u"No group"_s) });
        f.passAt(local(2026, 3, 2, 8, 0, 1));
        // A group task without a group sends nothing but still counts as run.
        QCOMPARE(f.recorded.sends, QList<QString> { u"group g1:PON"_s });
        QCOMPARE(f.ranNames(), (QStringList { u"Task g"_s, u"No group"_s }));
        QVERIFY(f.task(u"n"_s).lastRunAt);
    }

    void dueTasksRunInOrderOneAfterAnother()
    {
        SchedulerFixture f;
        f.tasks.setTasks({ daily(u"1"_s, u"08:00"_s), daily(u"2"_s, u"08:00"_s).withCommand(u"POF"_s) });
        f.recorded.gate.open = false;
        f.clock.setNow(local(2026, 3, 2, 8, 0, 1));
        // Not awaited yet: the pass runs up to the first held send and returns here. The task
        // object is kept and awaited at the end, so that the pass is over before the fixture goes
        // away.
        auto pass = f.scheduler->runDueTasks();
        QCOMPARE(f.recorded.sends, QList<QString> { u"all:PON"_s });
        f.recorded.gate.release();
        // The second send starts some time after the release, so the event loop has to run until
        // it appears.
        QTRY_COMPARE(f.recorded.sends, (QList<QString> { u"all:PON"_s, u"all:POF"_s }));
        QCoro::waitFor(std::move(pass));
        QCOMPARE(f.ranNames(), (QStringList { u"Task 1"_s, u"Task 2"_s }));
    }

    // A pass whose sends outlast the minute meets the next pass: nothing runs twice.
    void overlappingPassesRunEachTaskOnce()
    {
        SchedulerFixture f;
        f.tasks.setTasks({ once(u"slow"_s, local(2026, 3, 2, 10, 0)), once(u"next"_s, local(2026, 3, 2, 10, 0)) });
        f.recorded.gate.open = false;
        f.clock.setNow(local(2026, 3, 2, 10, 1, 0, 5));
        auto first = f.scheduler->runDueTasks();
        QCOMPARE(f.recorded.sends.size(), 1);

        // The next minute's pass skips the task still under way and runs the other one.
        f.recorded.gate.open = true;
        // The gate was opened through its flag alone, without the signal, so "slow" is still
        // waiting while "next" can be sent by this pass to the end.
        f.passAt(local(2026, 3, 2, 10, 2, 0, 5));
        QCOMPARE(f.recorded.sends.size(), 2);
        QVERIFY(!f.task(u"next"_s).enabled);

        // The first pass, once its sends end, finds "next" already done.
        f.recorded.gate.release();
        QCoro::waitFor(std::move(first));
        QCOMPARE(f.recorded.sends.size(), 2);
        // A run is logged when its send has ended, which is why the task that started first comes
        // second.
        QCOMPARE(f.ranNames(), (QStringList { u"Task next"_s, u"Task slow"_s }));
        QVERIFY(!f.task(u"slow"_s).enabled);
    }

    // The state after a send must be written onto the task as it is by then. Writing back the copy
    // taken at the start would switch the task on again. The run still counts, with the time of
    // its pass.
    void switchedOffWhileRunningStaysOff()
    {
        SchedulerFixture f;
        f.tasks.setTasks({ daily(u"a"_s, u"08:00"_s) });
        f.recorded.gate.open = false;
        f.clock.setNow(local(2026, 3, 2, 8, 0, 1));
        auto pass = f.scheduler->runDueTasks();
        automation::toggleScheduledTask(f.tasks, u"a"_s);
        f.recorded.gate.release();
        QCoro::waitFor(std::move(pass));
        QVERIFY(!f.task(u"a"_s).enabled);
        QCOMPARE(f.task(u"a"_s).lastRunAt, std::optional(local(2026, 3, 2, 8, 0, 1)));
    }

    // Recording the last run may update an existing task but must not add one. The log entry is
    // still written, because the command did go out.
    void removedWhileRunningIsNotBroughtBack()
    {
        SchedulerFixture f;
        f.tasks.setTasks({ daily(u"a"_s, u"08:00"_s) });
        f.recorded.gate.open = false;
        f.clock.setNow(local(2026, 3, 2, 8, 0, 1));
        auto pass = f.scheduler->runDueTasks();
        automation::removeScheduledTask(f.tasks, u"a"_s);
        f.recorded.gate.release();
        QCoro::waitFor(std::move(pass));
        QCOMPARE(f.tasks.state(), QList<ScheduledTask>());
        QCOMPARE(f.ranNames(), QStringList { u"Task a"_s });
    }

    void unreadableTimeOfDayDoesNotStopTheOthers()
    {
        SchedulerFixture f;
        // Has to exist before the pass, as it can only collect messages issued from then on.
        testing::MessageCapture capture;
        f.tasks.setTasks({ daily(u"bad"_s, u"eight\n"_s), daily(u"a"_s, u"08:00"_s) });
        f.passAt(local(2026, 3, 2, 8, 0, 1));
        QCOMPARE(f.recorded.sends, QList<QString> { u"all:PON"_s });
        // The line break in the stored text must appear escaped, so that one task yields one log
        // line. The good task after it is still sent.
        QCOMPARE(capture.linesStartingWith(u"Scheduler: "_s),
            QStringList { u"Scheduler: task \"Task bad\" has an unreadable time of day: eight\\n"_s });
    }

    void taskOperations()
    {
        core::ScheduledTasksNotifier tasks;
        automation::addScheduledTask(tasks, daily(u"a"_s, u"08:00"_s));
        automation::addScheduledTask(tasks, daily(u"b"_s, u"09:00"_s));
        automation::updateScheduledTask(tasks, daily(u"a"_s, u"07:00"_s));
        // An update with an unknown id changes nothing; it does not append the task. The known one
        // is replaced in place, so "a" stays before "b".
        automation::updateScheduledTask(tasks, daily(u"unknown"_s, u"07:00"_s));
        automation::toggleScheduledTask(tasks, u"b"_s);
        QCOMPARE(tasks.state(),
            (QList<ScheduledTask> { daily(u"a"_s, u"07:00"_s), daily(u"b"_s, u"09:00"_s).withEnabled(false) }));
        automation::removeScheduledTask(tasks, u"a"_s);
        QCOMPARE(tasks.state(), QList<ScheduledTask> { daily(u"b"_s, u"09:00"_s).withEnabled(false) });
    }
};

int main(int argc, char *argv[])
{
    // Local time must be one with summer time, whatever the machine is set to.
    qputenv("TZ", "Europe/Berlin");
#ifdef Q_OS_WIN
    // Makes the C library read TZ again after the change above.
    _tzset();
#else
    tzset();
#endif
    // Created after the zone is set, so no local time is worked out in the machine's own zone. The
    // application object supplies the event loop that timers and waits depend on.
    QCoreApplication app(argc, argv);
    TestScheduler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scheduler.moc"
