/*
 * Builds a new list in the same order, inverting `enabled` where the id matches; an unknown id
 * changes nothing.
 */
#include "core/toggle_scheduled_task.h"

namespace core {

QList<ScheduledTask> toggleScheduledTask(const QList<ScheduledTask> &tasks, const QString &id)
{
    QList<ScheduledTask> result;
    result.reserve(tasks.size());
    for (const ScheduledTask &task : tasks)
        result.append(task.id == id ? task.withEnabled(!task.enabled) : task);
    return result;
}

} // namespace core
