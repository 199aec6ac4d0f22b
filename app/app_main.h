#pragma once

#include "platform/child_environment.h"

#include <QList>
#include <QtGlobal>
#include <QStringList>

#include <optional>

class QMainWindow;

#if defined(KESTRAVA_APP_BUILD)
#define KESTRAVA_APP_API Q_DECL_EXPORT
#else
#define KESTRAVA_APP_API Q_DECL_IMPORT
#endif

namespace kestrava {

// The one entry of the application library. The host has created the main window,
// still hidden; the application shows it. `ownEnvironment` names what the host set in the
// process's environment for itself alone, before the application object existed: the programs the
// application starts get it back as the caller had it. Returns the exit code when the process
// must end at once, nothing when the host should run its event loop.
KESTRAVA_APP_API std::optional<int> appMain(
    QMainWindow &window, const QStringList &arguments, const QList<platform::OwnVariable> &ownEnvironment);

// The application's end, once the window is gone: the per-user files still being written are
// waited for, a few seconds at most (said on stderr when they did not finish).
KESTRAVA_APP_API void appEnd();

}  // namespace kestrava
