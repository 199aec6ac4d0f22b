// A stand-in program that starts as kestrava does and prints the event dispatcher it runs on and
// whether it asks for the system's native dialogs, one line each.
#include "runner/event_dispatcher.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    runner::chooseEventDispatcher();
    QApplication application(argc, argv);
    const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    std::printf("%s\n%s\n", dispatcher ? dispatcher->metaObject()->className() : "none",
        QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs) ? "own dialogs" : "native dialogs");
    return 0;
}
