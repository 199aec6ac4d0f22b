// A stand-in for the application library, loaded by the real program's main: it prints the event
// dispatcher the program runs on, whether it asks for the system's native dialogs, and what a
// program it starts the way it starts ping or ip finds in QT_NO_GLIB, one line each.
#include "app/app_main.h"
#include "platform/program_runner.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace kestrava {

std::optional<int> appMain(QMainWindow &, const QStringList &, const QList<platform::OwnVariable> &ownEnvironment)
{
    platform::adoptOwnEnvironmentVariables(ownEnvironment);
    const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    std::printf("%s\n%s\n", dispatcher ? dispatcher->metaObject()->className() : "none",
        QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs) ? "own dialogs" : "native dialogs");

    platform::ProcessRunner programs;
    const platform::ProgramRun child = QCoro::waitFor(programs.run({ u"printenv"_s, { u"QT_NO_GLIB"_s } }));
    if (!child.started)
        std::printf("child: not started\n");
    else if (child.exitCode != 0)
        std::printf("child: unset\n");
    else
        std::printf("child: \"%s\"\n", child.standardOutput.trimmed().constData());
    std::fflush(stdout);
    return 0;
}

void appEnd() {}

} // namespace kestrava
