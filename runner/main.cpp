#include "app/app_main.h"
#include "runner/command_line.h"

#include <QApplication>
#include <QMainWindow>

#ifdef Q_OS_WIN
#include "runner/win/console.h"
#include "runner/win/dark_title_bar.h"
#endif

namespace {
constexpr QRect initialGeometry{10, 10, 1280, 720};  // logical pixels; Qt scales by the monitor's DPI
}

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    runner::win::prepareProcess();
#endif
    QApplication application(argc, argv);
    const QStringList arguments = runner::commandLineArgumentsUtf8(argc, argv);

    int exitCode = 0;
    {
        QMainWindow window;  // created hidden; the application shows it
        window.setWindowTitle(QStringLiteral("kestrava"));
        window.setGeometry(initialGeometry);
#ifdef Q_OS_WIN
        runner::win::updateTitleBarTheme(reinterpret_cast<void *>(window.winId()));
#endif
        if (const auto immediate = kestrava::appMain(window, arguments))
            exitCode = *immediate;
        else
            exitCode = application.exec() == 0 ? 0 : 1;
    }
#ifdef Q_OS_WIN
    runner::win::finishProcess();
#endif
    return exitCode;
}
