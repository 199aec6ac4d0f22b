#pragma once

#include "core/log_entry.h"
#include "core/scheduled_task.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace core {
class Clock;
class EventLogNotifier;
class ScheduledTasksNotifier;
class ProjectorService;
} // namespace core

namespace automation {

// Task list operations; each replaces the list once.
void addScheduledTask(core::ScheduledTasksNotifier &store, core::ScheduledTask task);
void updateScheduledTask(core::ScheduledTasksNotifier &store, const core::ScheduledTask &task);
void removeScheduledTask(core::ScheduledTasksNotifier &store, const QString &id);
void toggleScheduledTask(core::ScheduledTasksNotifier &store, const QString &id);

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
};

// "HH:MM" read as two integers around the colon; nothing when it does not read so.
std::optional<TimeOfDay> parseTimeOfDay(QStringView text);
// Same local year, month, day, hour and minute.
bool sameLocalMinute(const QDateTime &a, const QDateTime &b);
// From now to the next whole minute of the local clock: above 0, at most 60 s.
std::chrono::milliseconds delayToNextMinute(const QDateTime &now);

enum class Due { no, yes, unreadableTimeOfDay };
// Whether the task should run in the pass that reads `now`; `enabled` is the caller's business.
Due isTaskDue(const core::ScheduledTask &task, const QDateTime &now);

// Runs the scheduled tasks at each whole minute of the local clock while it exists.
class Scheduler : public QObject {
    Q_OBJECT
public:
    struct Dispatch {
        std::function<QCoro::Task<void>(QString command)> sendToAll;
        std::function<QCoro::Task<void>(QString groupId, QString command)> sendToGroup;
        std::function<void(core::LogEntry)> logEvent;
    };
    // Sends through the workspace and logs into the event log, for as long as both exist.
    static Dispatch workspaceDispatch(core::ProjectorService &projectors, core::EventLogNotifier &eventLog);

    // A timer that fires this much before its minute (the system may wake it a little early)
    // waits for the rest instead of running the pass a minute too soon.
    static constexpr std::chrono::milliseconds earlyTolerance { 1000 };

    Scheduler(
        core::ScheduledTasksNotifier &tasks, const core::Clock &clock, Dispatch dispatch, QObject *parent = nullptr);
    ~Scheduler() override;

    // One pass over the tasks with the time read once at its start.
    QCoro::Task<void> runDueTasks();
    // When the pending tick is meant to fire (local time).
    QDateTime nextTickAt() const { return m_nextTickAt; }
    // The timer's handler; public so a test can fire it with its own clock.
    void tick();

Q_SIGNALS:
    void passFinished();

private:
    void scheduleNextTick();
    void arm(std::chrono::milliseconds delay);
    QCoro::Task<void> runScheduledTask(core::ScheduledTask task, QDateTime now);
    std::optional<core::ScheduledTask> currentTask(const QString &id) const;

    core::ScheduledTasksNotifier &m_tasks;
    const core::Clock &m_clock;
    Dispatch m_dispatch;
    QTimer *m_timer = nullptr;
    QDateTime m_nextTickAt;
    // Tasks whose sends are under way; a pass that overlaps the run leaves them alone.
    QSet<QString> m_running;
};

} // namespace automation
