/*
 * Picks the shutdown command for the build's platform and runs it as a child process without
 * blocking the event loop.
 */
#include "shell/local_shutdown.h"

#include "platform/child_environment.h"

#include <QCoroProcess>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace shell {

ShutdownCommand windowsShutdownCommand()
{
    return { u"shutdown"_s, { u"/s"_s, u"/t"_s, u"0"_s, u"/f"_s } };
}

ShutdownCommand linuxShutdownCommand()
{
    return { u"shutdown"_s, { u"-h"_s, u"now"_s } };
}

ShutdownCommand localShutdownCommand()
{
#ifdef Q_OS_WIN
    return windowsShutdownCommand();
#else
    return linuxShutdownCommand();
#endif
}

QCoro::Task<void> shutdownThisPc(ShutdownCommand command)
{
    QProcess process;
    process.setProcessEnvironment(platform::childProcessEnvironment());
    auto running = qCoro(process);
    if (!co_await running.start(command.program, command.arguments))
        co_return;
    // A timeout of -1 waits without limit. Returning earlier would destroy the QProcess, which
    // kills a child that is still running.
    co_await running.waitForFinished(std::chrono::milliseconds(-1));
}

} // namespace shell
