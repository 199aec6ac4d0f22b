#pragma once

#include "core/scheduled_task.h"

#include <QList>
#include <QObject>

namespace core {

// The scheduled tasks of the open project in the operator's order. Only a project save
// writes them; the minute timer that runs them lives with the scheduler.
class ScheduledTasksNotifier : public QObject {
    Q_OBJECT
public:
    explicit ScheduledTasksNotifier(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    const QList<ScheduledTask> &state() const { return m_state; }

    void setTasks(QList<ScheduledTask> tasks);

Q_SIGNALS:
    // After every replacement, equal or not: change tracking compares the two lists.
    void replaced(const QList<core::ScheduledTask> &previous, const QList<core::ScheduledTask> &current);
    // Only when the list differs.
    void changed();

private:
    QList<ScheduledTask> m_state;
};

} // namespace core
