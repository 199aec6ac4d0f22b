#pragma once

#include "core/scheduled_task.h"

#include <QList>
#include <QString>

namespace core {

// The list with the task of this id switched on or off (its stored `enabled` inverted, every
// other field kept, `lastRunAt` included, so a once task that ran does not run again).
QList<ScheduledTask> toggleScheduledTask(const QList<ScheduledTask> &tasks, const QString &id);

} // namespace core
