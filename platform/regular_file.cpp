#include "platform/regular_file.h"

#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace platform {

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

#if defined(Q_OS_UNIX)

namespace {

QString whatItIs(mode_t mode)
{
    if (S_ISFIFO(mode))
        return u"a named pipe"_s;
    if (S_ISDIR(mode))
        return u"a folder"_s;
    if (S_ISSOCK(mode))
        return u"a socket"_s;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return u"a device"_s;
    return u"not a file"_s;
}

// Takes over `fd`, opened with O_NONBLOCK, when it is a regular file.
bool adoptRegularFile(QFile &file, int fd, QIODevice::OpenMode mode, QString *error)
{
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        const QString reason = known ? u"%1, not a regular file"_s.arg(whatItIs(status.st_mode)) : qt_error_string(errno);
        ::close(fd);
        return fail(error, reason);
    }
    // A regular file never blocks; reads go on as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(error, file.errorString());
    }
    return true;
}

} // namespace

bool openRegularFile(QFile &file, QString *error)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever if none comes.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(error, qt_error_string(errno));
    return adoptRegularFile(file, fd, QIODevice::ReadOnly, error);
}

bool openRegularFileToAppend(QFile &file, QString *error)
{
    // Without O_NONBLOCK, opening a named pipe waits for a reader; with it, the open fails at once
    // when no reader is there (ENXIO) and succeeds when one is, which the type check then refuses.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(),
        O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return fail(error, errno == ENXIO ? u"a named pipe, not a regular file"_s : qt_error_string(errno));
    return adoptRegularFile(file, fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, error);
}

#else

namespace {

// Windows keeps named pipes apart from the file system (\\.\pipe\): a path in a folder is a
// file or a folder.
bool openIfNotAFolder(QFile &file, QIODevice::OpenMode mode, QString *error)
{
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile())
        return fail(error, u"a folder, not a regular file"_s);
    if (!file.open(mode))
        return fail(error, file.errorString());
    return true;
}

} // namespace

bool openRegularFile(QFile &file, QString *error)
{
    return openIfNotAFolder(file, QIODevice::ReadOnly, error);
}

bool openRegularFileToAppend(QFile &file, QString *error)
{
    return openIfNotAFolder(file, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, error);
}

#endif

} // namespace platform
