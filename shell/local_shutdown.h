#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace shell {

struct ShutdownCommand {
    QString program;
    QStringList arguments;
};

// Shuts a computer of that system down at once, forcing programs closed. Both are built on every
// system, so neither is left to a build that nobody here runs.
ShutdownCommand windowsShutdownCommand();
ShutdownCommand linuxShutdownCommand();
// The one of the system this runs on.
ShutdownCommand localShutdownCommand();

// Runs the command and waits for it; every failure is swallowed: the computer simply stays on.
QCoro::Task<void> shutdownThisPc(ShutdownCommand command = localShutdownCommand());

} // namespace shell
