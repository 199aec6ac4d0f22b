/*
 * Runs the program in a fixed order: process setup, dispatcher choice, application object, window,
 * event loop, cleanup. An exit code from appMain skips the event loop; without one the loop runs,
 * and any non-zero result of it becomes 1.
 */
#include "app/app_main.h"
#include "runner/command_line.h"
#include "runner/event_dispatcher.h"
#include "runner/process_setup.h"

#include <QApplication>
#include <QMainWindow>

namespace {
constexpr QRect initialGeometry{10, 10, 1280, 720};  // logical pixels; Qt scales by the monitor's DPI
}

int main(int argc, char *argv[])
{
    runner::os::prepareProcess();
    const QList<platform::OwnVariable> ownEnvironment = runner::chooseEventDispatcher();
    QApplication application(argc, argv);
    const QStringList arguments = runner::commandLineArgumentsUtf8(argc, argv);

    // The inner block destroys the window before appEnd and finishProcess run.
    int exitCode = 0;
    {
        QMainWindow window;  // created hidden; the application shows it
        window.setWindowTitle(QStringLiteral("kestrava"));
        window.setGeometry(initialGeometry);
        if (const auto immediate = kestrava::appMain(window, arguments, ownEnvironment))
            exitCode = *immediate;
        else
            exitCode = application.exec() == 0 ? 0 : 1;
    }
    kestrava::appEnd();
    runner::os::finishProcess();
    return exitCode;
}
