#include "core/app_closing.h"
#include "core/app_settings.h"
#include "core/log_entry.h"
#include "core/projector_service.h"
#include "core/status_display.h"
#include "core/workspace_notifier.h"

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <limits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace core {
namespace detail {

// One poll pass that any number of refresh requests can wait for. The waiters resume as the
// pass ends, not on a later turn of the loop, so none is left behind when the service goes
// away with the loop already stopped.
class PollPass {
public:
    bool isFinished() const { return m_finished; }
    void finish()
    {
        m_finished = true;
        for (const std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
            waiter.resume();
    }

    auto operator co_await() noexcept
    {
        struct Awaiter {
            PollPass &pass;
            bool await_ready() const noexcept { return pass.m_finished; }
            void await_suspend(std::coroutine_handle<> waiter) { pass.m_waiters.push_back(waiter); }
            void await_resume() const noexcept { }
        };
        return Awaiter { *this };
    }

private:
    bool m_finished = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace detail

bool ProjectorService::appClosing() const
{
    return m_services.appClosing && m_services.appClosing->isSet();
}

// --- Timer chain ---

void ProjectorService::restartPolling(int intervalSeconds)
{
    m_pollIntervalSeconds = std::clamp(intervalSeconds, 1, maxPollingIntervalSeconds);
    ++m_pollGeneration;
    m_chainEndedByClosing.reset();
    m_pollTimer->stop();
    schedulePoll(m_pollGeneration);
}

void ProjectorService::schedulePoll(int generation)
{
    m_scheduledGeneration = generation;
    // A timer refuses a wait longer than an int of milliseconds, and a refused timer would end
    // the chain for good.
    const auto wait = std::chrono::milliseconds(m_services.timings.pollSecond.count() * qint64(m_pollIntervalSeconds));
    m_pollTimer->start(
        std::clamp(wait, std::chrono::milliseconds(0), std::chrono::milliseconds(std::numeric_limits<int>::max())));
}

bool ProjectorService::isPollScheduled() const
{
    return m_pollTimer->isActive();
}

// The interval is the pause between the end of one pass and the start of the next.
QCoro::Task<void> ProjectorService::pollTick(int generation)
{
    if (appClosing()) {
        m_chainEndedByClosing = generation;
        co_return;
    }
    const Lifetime alive = lifetime();
    co_await refreshAllStatus();
    if (alive.expired() || m_pollGeneration != generation)
        co_return; // a restart took over the chain while this pass ran
    if (appClosing()) {
        m_chainEndedByClosing = generation;
        co_return;
    }
    // Each projector's change was told as it came; this one says a whole pass ended.
    m_store.notifyStateChanged({});
    schedulePoll(generation);
}

// The closing flag ends the chain so a window that is going away is not polled; when the
// operator cancels the close the window stays, and so must its status updates.
void ProjectorService::resumePollingAfterCancelledClose(bool closing)
{
    if (closing || m_chainEndedByClosing != m_pollGeneration)
        return;
    restartPolling(m_pollIntervalSeconds);
}

// --- Passes ---

QCoro::Task<void> ProjectorService::refreshAllStatus()
{
    std::shared_ptr<detail::PollPass> pass = m_runningPass;
    if (!pass) {
        pass = std::make_shared<detail::PollPass>();
        m_runningPass = pass;
        runPass(pass);
    }
    co_await *pass;
}

QCoro::Task<void> ProjectorService::runPass(std::shared_ptr<detail::PollPass> pass)
{
    const Lifetime alive = lifetime();
    // Waiters are released on every way out, the service's destruction included.
    const auto release = qScopeGuard([&] {
        if (!alive.expired() && m_runningPass == pass)
            m_runningPass.reset();
        pass->finish();
    });
    co_await pollAllProjectors();
}

QCoro::Task<void> ProjectorService::pollAllProjectors()
{
    const Lifetime alive = lifetime();
    const QStringList ids = projectorIds(m_store.state());
    for (const QString &id : ids) {
        const auto live = m_store.projector(id);
        if (!live)
            continue;
        if (live->connectionStatus == ConnectionStatus::offline)
            co_await reconnectProjector(id, live->ipAddress, live->port);
        else
            co_await pollProjector(*live);
        if (alive.expired())
            co_return;
    }
}

QCoro::Task<void> ProjectorService::reconnectProjector(QString id, QString ipAddress, int port)
{
    const Lifetime alive = lifetime();
    const bool reachable = co_await m_link.isReachable(ipAddress, port);
    if (alive.expired() || !reachable)
        co_return;
    // An open port is not yet a projector: it counts as connected once it greeted (the probe), so
    // commands never wait on a device that accepts and stays mute.
    if (const auto live = m_store.projector(id))
        co_await pollProjector(*live, ConnectionStatus::offline);
}

QCoro::Task<void> ProjectorService::pollProjector(ProjectorNode record)
{
    const ConnectionStatus previous = record.connectionStatus;
    return pollProjector(std::move(record), previous);
}

QCoro::Task<void> ProjectorService::pollProjector(ProjectorNode record, ConnectionStatus previous)
{
    const Lifetime alive = lifetime();
    const ProbeResult probe = co_await m_link.probe(record.ipAddress, record.port, record.login, record.password);
    if (alive.expired())
        co_return;
    const auto goOffline = [&] {
        if (previous != ConnectionStatus::offline)
            logDevice(LogSeverity::warning, LogEventType::connectivity, { u"logDeviceOffline"_s, {} }, record);
        m_store.updateProjector(
            record.id, [](const ProjectorNode &n) { return n.withConnectionStatus(ConnectionStatus::offline); });
        m_store.notifyStateChanged({ record.id });
    };
    switch (probe) {
    case ProbeResult::unauthorized:
        if (previous != ConnectionStatus::unauthorized)
            logDevice(LogSeverity::error, LogEventType::connectivity, { u"logAuthFailed"_s, {} }, record);
        m_store.updateProjector(
            record.id, [](const ProjectorNode &n) { return n.withConnectionStatus(ConnectionStatus::unauthorized); });
        m_store.notifyStateChanged({ record.id });
        co_return;
    case ProbeResult::offline:
        goOffline();
        co_return;
    case ProbeResult::online:
    case ProbeResult::unprotected:
        break;
    }

    const ConnectionStatus connection
        = probe == ProbeResult::online ? ConnectionStatus::connected : ConnectionStatus::unprotected;
    // It greeted and took the login: commands may go to it while its status is read.
    if (!takesCommands(previous)) {
        m_store.updateProjector(record.id, [&](const ProjectorNode &n) { return n.withConnectionStatus(connection); });
        m_store.notifyStateChanged({ record.id });
    }
    const quint64 readAt = ++m_asked;
    const auto status = co_await m_link.queryStatus(record.ipAddress, record.port, record.login, record.password);
    if (alive.expired())
        co_return;
    if (!status) {
        goOffline();
        co_return;
    }
    if (!takesCommands(previous))
        logDevice(LogSeverity::success, LogEventType::connectivity, { u"logDeviceOnline"_s, {} }, record);
    m_store.updateProjector(record.id, [&](const ProjectorNode &n) {
        return keepCommandedState(withStatusReadings(n, *status, connection), n, readAt);
    });
    forgetCommandsSeenBy(record.id, readAt, true);
    m_store.notifyStateChanged({ record.id });
    const ProjectorNode updated = m_store.projector(record.id).value_or(record);
    if (hasProjectorErrors(updated) && updated.errors != record.errors) {
        logDevice(LogSeverity::error, LogEventType::hardware,
            { u"logHardwareError"_s, { { u"error"_s, updated.errors } } }, record);
    }
}

} // namespace core
