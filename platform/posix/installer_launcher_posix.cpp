#include "platform/installer_launcher.h"

#include <QMutex>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

QMutex launchesLock;
QList<RecordedLaunch> launches;

} // namespace

// There is no installer to run here: the stand-in records what Windows would start and says so
// on the console, so a test or a person trying the update flow can see it.
InstallerLauncher::Platform systemInstallerPlatform()
{
    return {
        [](const QString &path, QString &error) { return openForReading(path, error); },
        [](HeldFile &file, const QStringList &switches) {
            {
                const QMutexLocker locker(&launchesLock);
                launches.append({ file.path(), switches });
            }
            std::fprintf(stderr, "kestrava: installer start (stand-in, nothing runs): %s %s\n",
                qUtf8Printable(file.path()), qUtf8Printable(switches.join(u' ')));
            return LaunchOutcome { true, {}, false };
        },
    };
}

QList<RecordedLaunch> recordedLaunches()
{
    const QMutexLocker locker(&launchesLock);
    return launches;
}

} // namespace platform
