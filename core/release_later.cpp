#include "core/release_later.h"

#include "platform/freed_memory.h"

#include <QThreadPool>

#include <atomic>

namespace core {

namespace {

QThreadPool &releaseThread()
{
    static QThreadPool *const pool = [] {
        auto *created = new QThreadPool; // lives as long as the program: jobs may come until its end
        created->setObjectName(QStringLiteral("release"));
        created->setMaxThreadCount(1); // one after another, in order
        return created;
    }();
    return *pool;
}

// Releases handed over and not yet run.
std::atomic<int> waitingReleases { 0 };

} // namespace

void afterThisTurnOnReleaseThread(std::function<void()> job)
{
    QCoreApplication *const application = QCoreApplication::instance();
    if (!application) {
        job();
        return;
    }
    // Moved, never copied, at each hand-over: whatever the job holds is let go of where it runs.
    QMetaObject::invokeMethod(
        application, [job = std::move(job)]() mutable { releaseThread().start(std::move(job)); },
        Qt::QueuedConnection);
}

namespace detail {

void releaseOnReleaseThread(std::function<void()> release)
{
    ++waitingReleases;
    afterThisTurnOnReleaseThread([release = std::move(release)]() mutable {
        release();
        release = nullptr;
        if (--waitingReleases == 0)
            platform::returnFreedMemory();
    });
}

} // namespace detail

void waitForReleases()
{
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    releaseThread().waitForDone();
}

} // namespace core
