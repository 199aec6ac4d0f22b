#include "core/detached_task.h"

#include <QDebug>

#include <atomic>
#include <exception>

namespace core {

namespace {

std::atomic<int> running { 0 };

QCoro::Task<void> runReporting(std::function<QCoro::Task<void>()> start, QString what)
{
    ++running;
    struct Ended {
        ~Ended() { --running; }
    } ended;
    try {
        co_await start();
    } catch (const std::exception &error) {
        qWarning().noquote() << what + QStringLiteral(": ") + QString::fromUtf8(error.what());
    } catch (...) {
        qWarning().noquote() << what + QStringLiteral(": unknown error");
    }
}

} // namespace

int detachedTasksRunning()
{
    return running.load();
}

void startDetached(std::function<QCoro::Task<void>()> start, QString what)
{
    // The task is dropped at once; the coroutine lives on until its work has ended.
    runReporting(std::move(start), std::move(what));
}

} // namespace core
