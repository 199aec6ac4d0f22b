#include "tests/support/named_pipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace testing {

NamedPipeInPlace::NamedPipeInPlace(QString path, std::chrono::milliseconds patience)
    : m_path(std::move(path))
{
#if defined(Q_OS_UNIX)
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile::remove(m_path);
    m_made = ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
    if (m_made)
        m_watch = std::thread([this, patience] { watch(patience); });
#else
    Q_UNUSED(patience);
#endif
}

NamedPipeInPlace::~NamedPipeInPlace()
{
    {
        const std::lock_guard lock(m_lock);
        m_done = true;
    }
    m_over.notify_all();
    if (m_watch.joinable())
        m_watch.join();
}

void NamedPipeInPlace::watch(std::chrono::milliseconds patience)
{
#if defined(Q_OS_UNIX)
    std::unique_lock lock(m_lock);
    if (m_over.wait_for(lock, patience, [this] { return m_done; }))
        return;
    // Opening for writing without waiting succeeds only while a reader has the pipe open (or
    // waits in opening it); its end then reaches the reader as the end of the file. Opening for
    // reading without waiting always succeeds and lets a writer waiting in its open go on; a read
    // then tells whether one is there (data, or nothing yet) or not (the end of the file).
    const QByteArray path = QFile::encodeName(m_path);
    int reading = -1;
    while (!m_done) {
        if (reading < 0) {
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                m_released = true;
            } else {
                reading = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            }
        }
        if (reading >= 0) {
            char taken[4096];
            const ssize_t n = ::read(reading, taken, sizeof taken);
            if (n > 0 || (n < 0 && errno == EAGAIN)) {
                m_writerReleased = true; // kept open, so that the writer's writes find a reader
            } else {
                ::close(reading);
                reading = -1;
            }
        }
        m_over.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
    }
    if (reading >= 0)
        ::close(reading);
#else
    Q_UNUSED(patience);
#endif
}

} // namespace testing
