/*
 * Exercises two notifiers that hold lists: the event log and the scheduled tasks. Log entries go
 * in through log(), which takes the time from the clock, or ready-made through addLogEntry(), and
 * come back newest first from state(), up to a cap of 500. The clock is a fake that the tests set
 * and advance, so timestamps can be compared exactly. Signal spies count the notifications.
 */
#include "core/event_log_notifier.h"
#include "core/scheduled_tasks_notifier.h"
#include "tests/support/core_printers.h"
#include "tests/support/fake_clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace core;

namespace {

// The number sits in a parameter, so otherwise equal messages can be told apart when their order
// is checked.
LogMessage numbered(int n)
{
    return { u"logCommandSent"_s, { { u"count"_s, n } } };
}

} // namespace

class TestEventLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newestFirstAndCapped();
    void sameMillisecondKeepsOrder();
    void clearThenAdd();
    void logStampsWithTheClock();
    void taskReplacementReportsBothLists();
};

void TestEventLog::newestFirstAndCapped()
{
    testing::FakeClock clock;
    EventLogNotifier log(clock);
    QSignalSpy changed(&log, &EventLogNotifier::changed);
    const QList<LogEntry> before = log.state();
    // One more than the log holds: after 501 additions the entries 501 down to 2 remain.
    for (int i = 1; i <= 501; ++i)
        log.log(LogSeverity::info, LogEventType::command, numbered(i));
    QCOMPARE(changed.size(), 501);
    QCOMPARE(log.state().size(), 500);
    QCOMPARE(log.state().first().message, numbered(501));
    QCOMPARE(log.state().last().message, numbered(2)); // the first one added fell off
    // Counts additions and not what is kept, so it goes on rising past the cap.
    QCOMPARE(log.addedCount(), 501);
    QVERIFY(before.isEmpty()); // an earlier state is never changed
}

void TestEventLog::sameMillisecondKeepsOrder()
{
    testing::FakeClock clock;
    EventLogNotifier log(clock);
    log.log(LogSeverity::info, LogEventType::osc, numbered(1));
    log.log(LogSeverity::info, LogEventType::osc, numbered(2));
    // The clock stands still between the two calls, so the order has to come from the order of
    // insertion; the time could not decide it.
    QCOMPARE(log.state().at(0).time, log.state().at(1).time);
    QCOMPARE(log.state().at(0).message, numbered(2));
}

void TestEventLog::clearThenAdd()
{
    testing::FakeClock clock;
    EventLogNotifier log(clock);
    log.log(LogSeverity::info, LogEventType::osc, numbered(1));
    log.clearEventLog();
    QVERIFY(log.state().isEmpty());
    const LogEntry entry(clock.now(), LogSeverity::error, LogEventType::command, { u"logProjectOpenFailed"_s, {} });
    log.addLogEntry(entry);
    QCOMPARE(log.state(), QList<LogEntry> { entry });
}

void TestEventLog::logStampsWithTheClock()
{
    testing::FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(18, 30)));
    EventLogNotifier log(clock);
    // 18:30:00 plus 1500 ms is 18:30:01.500, the time expected below.
    clock.advance(1500);
    log.log(LogSeverity::warning, LogEventType::connectivity, { u"logDeviceOffline"_s, {} }, u"127.0.0.7"_s, u"Left"_s);
    const LogEntry &entry = log.state().first();
    QCOMPARE(entry.time, QDateTime(QDate(2026, 3, 1), QTime(18, 30, 1, 500)));
    QCOMPARE(entry.severity, LogSeverity::warning);
    QCOMPARE(entry.type, LogEventType::connectivity);
    QCOMPARE(entry.deviceAddress, std::optional(u"127.0.0.7"_s));
    QCOMPARE(entry.deviceName, std::optional(u"Left"_s));
}

void TestEventLog::taskReplacementReportsBothLists()
{
    ScheduledTasksNotifier tasks;
    QSignalSpy replaced(&tasks, &ScheduledTasksNotifier::replaced);
    QSignalSpy changed(&tasks, &ScheduledTasksNotifier::changed);
    const QList<ScheduledTask> list { ScheduledTask().withId(u"t1"_s) };
    tasks.setTasks(list);
    // Setting an equal list again still reports a replacement but no change, hence two `replaced`
    // signals and one `changed`.
    tasks.setTasks(list);
    QCOMPARE(replaced.size(), 2);
    QCOMPARE(changed.size(), 1);
    // The signal carries the list before and the list after; before the first call that was an
    // empty one.
    QCOMPARE(replaced.at(0).at(0).value<QList<ScheduledTask>>(), QList<ScheduledTask>());
    QCOMPARE(replaced.at(0).at(1).value<QList<ScheduledTask>>(), list);
    QCOMPARE(tasks.state(), list);
}

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_event_log.moc"
