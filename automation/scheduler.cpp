/*
 * Wakes at each whole minute, finds the tasks that are due and sends their commands through the
 * functions in Dispatch. A tick arms the next one and then starts a pass, which checks each task
 * against the current list, awaits its sends and writes the run back to the store. Passes can
 * overlap while sends are awaited, so m_running and lastRunAt together keep a task from running
 * twice for one minute. After each await the scheduler itself may be gone and has to be checked
 * before its members are used.
 */
#include "automation/scheduler.h"

#include "automation/diagnostics.h"
#include "core/clock.h"
#include "core/event_log_notifier.h"
#include "core/projector_service.h"
#include "core/scheduled_tasks_notifier.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace automation {

namespace {

// Works on a copy of the list and hands it back whole. With an unknown id the tasks stay as they
// are, but the list is still set.
template<typename Change> void changeTasks(core::ScheduledTasksNotifier &store, const QString &id, Change change)
{
    QList<core::ScheduledTask> tasks = store.state();
    for (core::ScheduledTask &task : tasks) {
        if (task.id == id)
            task = change(task);
    }
    store.setTasks(std::move(tasks));
}

// Parameters are taken by value because a coroutine may resume after its caller's variables are
// gone. The pointer is checked before the send starts; without a workspace the task completes at
// once.
QCoro::Task<void> sendToAll(QPointer<core::ProjectorService> workspace, QString command)
{
    if (workspace)
        co_await workspace->sendToAll(std::move(command));
}

QCoro::Task<void> sendToGroup(QPointer<core::ProjectorService> workspace, QString groupId, QString command)
{
    if (workspace)
        co_await workspace->sendToGroup(std::move(groupId), std::move(command));
}

} // namespace

// Does not look for an equal id; the caller brings a free one, as newScheduledTaskId makes.
void addScheduledTask(core::ScheduledTasksNotifier &store, core::ScheduledTask task)
{
    QList<core::ScheduledTask> tasks = store.state();
    tasks.append(std::move(task));
    store.setTasks(std::move(tasks));
}

// The stored task is replaced entirely, so the one passed in must carry every field that should
// survive.
void updateScheduledTask(core::ScheduledTasksNotifier &store, const core::ScheduledTask &task)
{
    changeTasks(store, task.id, [&](const core::ScheduledTask &) { return task; });
}

void removeScheduledTask(core::ScheduledTasksNotifier &store, const QString &id)
{
    QList<core::ScheduledTask> tasks = store.state();
    tasks.removeIf([&](const core::ScheduledTask &task) { return task.id == id; });
    store.setTasks(std::move(tasks));
}

void toggleScheduledTask(core::ScheduledTasksNotifier &store, const QString &id)
{
    changeTasks(store, id, [](const core::ScheduledTask &task) { return task.withEnabled(!task.enabled); });
}

// Splits at the first colon: "8:5" reads as 8 and 5, while "08:05:30" fails because "05:30" is no
// integer. The range is not checked; "25:00" comes back as read and matches no clock time.
std::optional<TimeOfDay> parseTimeOfDay(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = text.first(colon).toInt(&hourOk);
    const int minute = text.sliced(colon + 1).toInt(&minuteOk);
    if (!hourOk || !minuteOk)
        return std::nullopt;
    return TimeOfDay { hour, minute };
}

// When clocks go back, both passes through 02:30 on that date count as the same minute, so a daily
// task set for then runs once.
bool sameLocalMinute(const QDateTime &a, const QDateTime &b)
{
    const QDateTime localA = a.toLocalTime();
    const QDateTime localB = b.toLocalTime();
    return localA.date() == localB.date() && localA.time().hour() == localB.time().hour()
        && localA.time().minute() == localB.time().minute();
}

std::chrono::milliseconds delayToNextMinute(const QDateTime &now)
{
    // Stepping back by the seconds keeps the offset of `now`, so the ambiguous hour at the end of
    // summer time is handled like any other.
    const QTime time = now.time();
    // At 12:00:30.250 this is 12:00:00.000, and the delay comes to 29,750 ms. Exactly on a minute
    // the result is the full 60,000 ms, not zero.
    const QDateTime minuteStart = now.addMSecs(-(time.second() * 1000 + time.msec()));
    return std::chrono::milliseconds(now.msecsTo(minuteStart.addSecs(60)));
}

Due isTaskDue(const core::ScheduledTask &task, const QDateTime &now)
{
    // A once-task whose time passed while the application was closed is still due at the next
    // pass; a daily or weekly one has to meet its exact minute. The comparison is strict, so a
    // time equal to now waits for the following pass.
    if (task.scheduleType == core::ScheduleType::once)
        return task.oneTimeAt && !task.lastRunAt && now > *task.oneTimeAt ? Due::yes : Due::no;

    if (!task.timeOfDay)
        return Due::no;
    // Tested before the time is parsed, so an unreadable time is reported only on the task's
    // chosen days.
    if (task.scheduleType == core::ScheduleType::weekly
        && (!task.weekdays || !task.weekdays->contains(now.toLocalTime().date().dayOfWeek())))
        return Due::no;
    const auto at = parseTimeOfDay(*task.timeOfDay);
    if (!at)
        return Due::unreadableTimeOfDay;
    const QTime local = now.toLocalTime().time();
    if (at->hour != local.hour() || at->minute != local.minute())
        return Due::no;
    // Guards against a second pass within the minute, for example after the clock was set back a
    // few seconds.
    return task.lastRunAt && sameLocalMinute(*task.lastRunAt, now) ? Due::no : Due::yes;
}

Scheduler::Dispatch Scheduler::workspaceDispatch(core::ProjectorService &projectors, core::EventLogNotifier &eventLog)
{
    // Guarded pointers let the Dispatch outlive both services; the sends and the log then do
    // nothing. The lambdas hand copies to the coroutines above instead of being coroutines
    // themselves, whose captures would live only as long as the lambda.
    const QPointer<core::ProjectorService> liveWorkspace(&projectors);
    const QPointer<core::EventLogNotifier> liveLog(&eventLog);
    return {
        .sendToAll = [liveWorkspace](QString command) { return sendToAll(liveWorkspace, std::move(command)); },
        .sendToGroup
        = [liveWorkspace](QString groupId,
              QString command) { return sendToGroup(liveWorkspace, std::move(groupId), std::move(command)); },
        .logEvent =
            [liveLog](core::LogEntry entry) {
                if (liveLog)
                    liveLog->addLogEntry(std::move(entry));
            },
    };
}

Scheduler::Scheduler(core::ScheduledTasksNotifier &tasks, const core::Clock &clock, Dispatch dispatch, QObject *parent)
    : QObject(parent)
    , m_tasks(tasks)
    , m_clock(clock)
    , m_dispatch(std::move(dispatch))
    , m_timer(new QTimer(this))
{
    // Single shot, because each delay is worked out afresh from the clock and errors do not add
    // up.
    m_timer->setSingleShot(true);
    // A coarse timer may wake up to 5 % early, which near a minute is a whole second.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &Scheduler::tick);
    // Construction only arms the timer; the first pass comes at the next whole minute.
    scheduleNextTick();
}

Scheduler::~Scheduler() = default;

void Scheduler::scheduleNextTick()
{
    const QDateTime now = m_clock.now();
    const auto delay = delayToNextMinute(now);
    // Kept from the same clock reading as the delay, so that tick can measure how early it was
    // woken.
    m_nextTickAt = now.addMSecs(delay.count());
    arm(delay);
}

void Scheduler::arm(std::chrono::milliseconds delay)
{
    m_timer->start(std::max(delay, std::chrono::milliseconds(1)));
}

void Scheduler::tick()
{
    const QDateTime now = m_clock.now();
    const qint64 early = now.msecsTo(m_nextTickAt);
    // Meant for 12:01:00.000 but woken at 12:00:59.400, it waits 600 ms more. A larger gap means
    // the clock was moved back; then the pass runs and the next tick follows the new time.
    if (early > 0 && early <= earlyTolerance.count()) {
        arm(std::chrono::milliseconds(early));
        return;
    }
    // Re-armed before the pass, so the minute rhythm holds however long the pass takes.
    scheduleNextTick();
    // The task is not awaited: tick returns at the first suspension and the pass goes on by
    // itself.
    runDueTasks();
}

QCoro::Task<void> Scheduler::runDueTasks()
{
    QPointer self = this;
    const QDateTime now = m_clock.now();
    // The copy keeps the loop steady while each run replaces the list in the store.
    const QList<core::ScheduledTask> snapshot = m_tasks.state();
    for (const core::ScheduledTask &listed : snapshot) {
        // An earlier task's sends may have taken a while: what the operator changed since, and
        // what an overlapping pass has already run, counts.
        const auto task = currentTask(listed.id);
        if (!task || !task->enabled || m_running.contains(task->id))
            continue;
        switch (isTaskDue(*task, now)) {
        case Due::no:
            continue;
        case Due::unreadableTimeOfDay:
            diagnostic(u"Scheduler: task \"%1\" has an unreadable time of day: %2"_s.arg(
                printable(task->name), printable(task->timeOfDay.value_or(QString()))));
            continue;
        case Due::yes:
            break;
        }
        co_await runScheduledTask(*task, now);
        // The scheduler may have been destroyed during the sends. The pass then ends without
        // touching a member or emitting passFinished.
        if (!self)
            co_return;
    }
    Q_EMIT passFinished();
}

std::optional<core::ScheduledTask> Scheduler::currentTask(const QString &id) const
{
    const QList<core::ScheduledTask> &tasks = m_tasks.state();
    const auto found
        = std::find_if(tasks.cbegin(), tasks.cend(), [&](const core::ScheduledTask &task) { return task.id == id; });
    if (found == tasks.cend())
        return std::nullopt;
    return *found;
}

// Takes the task and time by value so that they last across the awaits.
QCoro::Task<void> Scheduler::runScheduledTask(core::ScheduledTask task, QDateTime now)
{
    QPointer self = this;
    m_running.insert(task.id);
    // A failed send is reported but still counts as a run: the steps below log it and store the
    // last run, so it is not tried again.
    try {
        if (task.target == core::ScheduleTarget::all) {
            if (m_dispatch.sendToAll)
                co_await m_dispatch.sendToAll(task.command);
        } else if (task.targetGroupId && m_dispatch.sendToGroup) {
            co_await m_dispatch.sendToGroup(*task.targetGroupId, task.command);
        }
    } catch (const std::exception &e) {
        diagnostic(u"Scheduler: sending \"%1\" failed: %2"_s.arg(
            printable(task.name), printable(QString::fromUtf8(e.what()))));
    }
    if (!self)
        co_return;
    // Nothing is awaited between here and the store below, so no other pass can start the task
    // before its last run is recorded.
    m_running.remove(task.id);

    if (m_dispatch.logEvent) {
        m_dispatch.logEvent(core::LogEntry(m_clock.now(), core::LogSeverity::info, core::LogEventType::command,
            { u"logSchedulerRan"_s, { { u"name"_s, task.name } } }));
    }
    // A once-task is done; a daily or weekly one keeps the switch the operator left it at, also
    // when it was switched off while the sends ran.
    const bool once = task.scheduleType == core::ScheduleType::once;
    // Changes the task as it stands now, so edits made during the sends survive and a deleted task
    // does not come back. The last run is the pass's start: a run begun at 08:05 and finished at
    // 08:06 is stored as 08:05.
    changeTasks(m_tasks, task.id, [&](const core::ScheduledTask &current) {
        const core::ScheduledTask ran = current.withLastRunAt(now);
        return once ? ran.withEnabled(false) : ran;
    });
}

} // namespace automation
