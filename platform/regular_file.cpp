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

} // namespace

bool openRegularFile(QFile &file, QString *error)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer, for ever if none comes.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(error, qt_error_string(errno));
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
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(error, file.errorString());
    }
    return true;
}

#else

bool openRegularFile(QFile &file, QString *error)
{
    // Windows keeps named pipes apart from the file system (\\.\pipe\): a path in a folder is a
    // file or a folder.
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile())
        return fail(error, u"a folder, not a regular file"_s);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, file.errorString());
    return true;
}

#endif

} // namespace platform
