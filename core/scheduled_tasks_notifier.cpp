#include "core/scheduled_tasks_notifier.h"

namespace core {

void ScheduledTasksNotifier::setTasks(QList<ScheduledTask> tasks)
{
    const QList<ScheduledTask> previous = std::exchange(m_state, std::move(tasks));
    Q_EMIT replaced(previous, m_state);
    if (previous != m_state)
        Q_EMIT changed();
}

} // namespace core
