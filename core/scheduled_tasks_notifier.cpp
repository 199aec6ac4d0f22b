/*
 * Stores the new task list before signalling, and keeps the old one for comparison until a long
 * one goes to the release thread.
 */
#include "core/scheduled_tasks_notifier.h"

#include "core/release_later.h"

namespace core {

void ScheduledTasksNotifier::setTasks(QList<ScheduledTask> tasks)
{
    QList<ScheduledTask> previous = std::exchange(m_state, std::move(tasks));
    Q_EMIT replaced(previous, m_state);
    if (previous != m_state)
        Q_EMIT changed();
    if (previous.size() >= releaseApartFrom)
        releaseAfterThisTurn(std::move(previous));
}

} // namespace core
