#include "platform/single_instance.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString singleInstanceLockPath()
{
    const QString overridden = qEnvironmentVariable("KESTRAVA_SINGLE_INSTANCE_LOCK");
    if (!overridden.isEmpty())
        return overridden;
    // Machine-wide, like the Windows mutex in the Global namespace: every user's
    // instance meets at the same file.
    return QStringLiteral("/tmp/kestrava.SingleInstance.lock");
}

SingleInstanceCheck checkSingleInstance()
{
    const QByteArray path = QFile::encodeName(singleInstanceLockPath());
    // Readable by all, so another user's start can open it and find it locked.
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        // Like ERROR_ACCESS_DENIED on the mutex: a guard we may not open belongs
        // to somebody else's running instance.
        if (error == EACCES || error == EPERM)
            return { SingleInstanceResult::alreadyRunning, {} };
        return { SingleInstanceResult::error,
            QStringLiteral("cannot open %1: %2")
                .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(error))) };
    }
    ::fchmod(fd, 0644);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return { SingleInstanceResult::firstInstance, {} }; // fd stays open for the process's life
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return { SingleInstanceResult::alreadyRunning, {} };
    return {
        SingleInstanceResult::error,
        QStringLiteral("cannot lock %1: %2").arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(error)))
    };
}

} // namespace platform
