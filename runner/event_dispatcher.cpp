#include "runner/event_dispatcher.h"

#include "platform/child_environment.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace runner {

void chooseEventDispatcher()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (qEnvironmentVariableIsSet("QT_NO_GLIB"))
        return;
    // The programs this one starts (ping, ip, shutdown, the installer) are not told to.
    platform::setOwnEnvironmentVariable("QT_NO_GLIB", "1");
    // A GTK file dialog runs on the glib loop, which is no longer turned: Qt's own dialogs are used.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
#endif
}

}  // namespace runner
