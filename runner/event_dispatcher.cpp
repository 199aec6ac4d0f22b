#include "runner/event_dispatcher.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace runner {

QList<platform::OwnVariable> chooseEventDispatcher()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Qt runs its glib loop unless the variable holds a value: an empty one is no choice.
    if (!qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        return {};
    platform::OwnVariable own { "QT_NO_GLIB", std::nullopt };
    if (qEnvironmentVariableIsSet("QT_NO_GLIB"))
        own.callerValue = QByteArray();
    qputenv("QT_NO_GLIB", "1");
    // A GTK file dialog runs on the glib loop, which is no longer turned: Qt's own dialogs are used.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    return { own };
#else
    return {};
#endif
}

}  // namespace runner
