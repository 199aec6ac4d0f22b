#pragma once

// Shared by the benchmarks that start the whole application: settings, projects and the
// single-instance lock of their own in `home`, shared with nobody, and no screen needed (an
// offscreen one of full HD).

#include "bench/common/offscreen_screen.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace bench {

inline void usePrivateHome(const QTemporaryDir &home)
{
    useFullHdScreen(home.path());
    for (const char *name : { "APPDATA", "LOCALAPPDATA", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        qputenv(name, home.path().toLocal8Bit());
    qputenv("KESTRAVA_SINGLE_INSTANCE_LOCK", home.filePath(QStringLiteral("lock")).toLocal8Bit());
}

} // namespace bench
