#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace core {

// Starts the work that `start` returns and goes on without waiting for it. Whatever the work
// throws, even before it first waits, becomes one warning line that begins with `what`, so a
// failure is never silent and never crosses the caller's slot. `start` is kept until the work
// has ended, so a coroutine lambda may use its captures throughout.
void startDetached(std::function<QCoro::Task<void>()> start, QString what);

// How many of the works started above have not ended yet, so that whatever shuts down can wait
// for changes still on their way.
int detachedTasksRunning();

} // namespace core
