#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace shell {

struct ShutdownCommand {
    QString program;
    QStringList arguments;
};

// Shuts this computer down at once, forcing programs closed.
ShutdownCommand localShutdownCommand();

// Runs the command and waits for it; every failure is swallowed: the computer simply stays on.
QCoro::Task<void> shutdownThisPc(ShutdownCommand command = localShutdownCommand());

} // namespace shell
