// A stand-in program that starts as kestrava does and prints the event dispatcher it runs on,
// whether it asks for the system's native dialogs, and what a program it starts the way it
// starts ping or ip finds in QT_NO_GLIB, one line each.
#include "platform/program_runner.h"
#include "runner/event_dispatcher.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoro/QCoroTask>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    runner::chooseEventDispatcher();
    QApplication application(argc, argv);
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
    return 0;
}
