/*
 * Polls the projectors one after another in list order and writes their answers into the live
 * records. schedulePoll arms a timer, and pollTick awaits a whole pass before arming it again, so
 * ticks of one chain do not overlap. Other refresh requests join the running pass instead of
 * starting a second one. A generation number tells a tick whether its chain is still the current
 * one. A wait may outlast the notifier or a record, so code that goes on after one checks a
 * QPointer first and reaches records by id.
 */
#include "core/app_closing.h"
#include "core/app_settings.h"
#include "core/log_entry.h"
#include "core/status_display.h"
#include "core/workspace_notifier.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace core {
namespace detail {

// One poll pass that any number of refresh requests can wait for.
class PollPass : public QObject {
    Q_OBJECT
public:
    bool isFinished() const { return m_finished; }
    void finish()
    {
        // Set before the signal goes out: a wait begun after the signal would never end, so
        // refreshAllStatus asks this flag first.
        m_finished = true;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();

private:
    bool m_finished = false;
};

} // namespace detail

namespace {

// Decides whether a good poll is logged as a return: unauthorized to connected is, connected to
// unprotected is not.
bool answers(ConnectionStatus status)
{
    return status == ConnectionStatus::connected || status == ConnectionStatus::unprotected;
}

} // namespace

// Without a closing flag among the services the application counts as not closing.
bool WorkspaceNotifier::appClosing() const
{
    return m_services.appClosing && m_services.appClosing->isSet();
}

// --- Timer chain ---

void WorkspaceNotifier::restartPolling(int intervalSeconds)
{
    m_pollIntervalSeconds = std::clamp(intervalSeconds, 1, maxPollingIntervalSeconds);
    // Cuts off a tick still in its pass: begun as generation 3, it finds 4 afterwards and ends
    // without arming the timer, so two chains never run side by side.
    ++m_pollGeneration;
    m_chainEndedByClosing.reset();
    m_pollTimer->stop();
    schedulePoll(m_pollGeneration);
}

void WorkspaceNotifier::schedulePoll(int generation)
{
    m_scheduledGeneration = generation;
    // A timer refuses a wait longer than an int of milliseconds, and a refused timer would end
    // the chain for good.
    const auto wait = std::chrono::milliseconds(m_services.timings.pollSecond.count() * qint64(m_pollIntervalSeconds));
    m_pollTimer->start(
        std::clamp(wait, std::chrono::milliseconds(0), std::chrono::milliseconds(std::numeric_limits<int>::max())));
}

bool WorkspaceNotifier::isPollScheduled() const
{
    return m_pollTimer->isActive();
}

// The interval is the pause between the end of one pass and the start of the next.
QCoro::Task<void> WorkspaceNotifier::pollTick(int generation)
{
    if (appClosing()) {
        // Keeps which chain stopped, so that a cancelled close revives this one and not a chain
        // started since.
        m_chainEndedByClosing = generation;
        co_return;
    }
    QPointer self = this;
    co_await refreshAllStatus();
    if (!self || m_pollGeneration != generation)
        co_return; // a restart took over the chain while this pass ran
    if (appClosing()) {
        m_chainEndedByClosing = generation;
        co_return;
    }
    notifyStateChanged();
    schedulePoll(generation);
}

// The closing flag ends the chain so a window that is going away is not polled; when the
// operator cancels the close the window stays, and so must its status updates.
void WorkspaceNotifier::resumePollingAfterCancelledClose(bool closing)
{
    // An empty marker also differs from the generation. So nothing happens when no tick has met
    // the closing flag (the chain still runs) or when a restart has already cleared the marker.
    if (closing || m_chainEndedByClosing != m_pollGeneration)
        return;
    restartPolling(m_pollIntervalSeconds);
}

// --- Passes ---

QCoro::Task<void> WorkspaceNotifier::refreshAllStatus()
{
    std::shared_ptr<detail::PollPass> pass = m_runningPass;
    if (!pass) {
        pass = std::make_shared<detail::PollPass>();
        m_runningPass = pass;
        // Not awaited: the coroutine starts at once and holds its own share of the pass, so it
        // goes on even if this caller goes away.
        runPass(pass);
    }
    // With an empty list the pass is over before runPass returns, and its signal has already gone.
    // After the wait no member is touched, as the notifier may be gone by then.
    if (!pass->isFinished())
        co_await qCoro(pass.get(), &detail::PollPass::finished);
}

QCoro::Task<void> WorkspaceNotifier::runPass(std::shared_ptr<detail::PollPass> pass)
{
    QPointer self = this;
    // Waiters are released on every way out, the store's destruction included.
    const auto release = qScopeGuard([&] {
        // The pass is taken out before its waiters wake: one that asks for another refresh
        // straight away must get a new pass, not this finished one.
        if (self && m_runningPass == pass)
            m_runningPass.reset();
        pass->finish();
    });
    co_await pollAllProjectors();
}

QCoro::Task<void> WorkspaceNotifier::pollAllProjectors()
{
    QPointer self = this;
    // The ids are copied because the list can change during the waits. A projector added meanwhile
    // waits for the next pass, a removed one is skipped below.
    QStringList ids;
    ids.reserve(m_nodes.size());
    for (const ProjectorNode &node : std::as_const(m_nodes))
        ids << node.id;
    for (const QString &id : std::as_const(ids)) {
        const auto live = projector(id);
        if (!live)
            continue;
        if (live->connectionStatus == ConnectionStatus::offline)
            co_await reconnectProjector(id, live->ipAddress, live->port);
        else
            co_await pollProjector(*live);
        if (!self)
            co_return;
    }
}

QCoro::Task<void> WorkspaceNotifier::reconnectProjector(QString id, QString ipAddress, int port)
{
    QPointer self = this;
    const bool reachable = co_await m_link.isReachable(ipAddress, port);
    if (!self || !reachable)
        co_return;
    updateProjector(id, [](const ProjectorNode &n) { return n.withConnectionStatus(ConnectionStatus::connected); });
    notifyStateChanged();
    // The record now says connected, so the earlier state is handed over by hand. With offline as
    // previous, a good poll logs the device as online, and a failed one logs no second offline
    // warning.
    if (const auto live = projector(id))
        co_await pollProjector(*live, ConnectionStatus::offline);
}

QCoro::Task<void> WorkspaceNotifier::pollProjector(ProjectorNode record)
{
    // Read before the record is moved into the call, whose arguments have no fixed order of
    // evaluation.
    const ConnectionStatus previous = record.connectionStatus;
    return pollProjector(std::move(record), previous);
}

QCoro::Task<void> WorkspaceNotifier::pollProjector(ProjectorNode record, ConnectionStatus previous)
{
    QPointer self = this;
    const ProbeResult probe = co_await m_link.probe(record.ipAddress, record.port, record.login, record.password);
    if (!self)
        co_return;
    const auto goOffline = [&] {
        if (previous != ConnectionStatus::offline)
            logDevice(LogSeverity::warning, LogEventType::connectivity, { u"logDeviceOffline"_s, {} }, record);
        updateProjector(
            record.id, [](const ProjectorNode &n) { return n.withConnectionStatus(ConnectionStatus::offline); });
        notifyStateChanged();
    };
    switch (probe) {
    case ProbeResult::unauthorized:
        // Logged on the change only, so a projector that refuses the login pass after pass gives
        // one entry.
        if (previous != ConnectionStatus::unauthorized)
            logDevice(LogSeverity::error, LogEventType::connectivity, { u"logAuthFailed"_s, {} }, record);
        updateProjector(
            record.id, [](const ProjectorNode &n) { return n.withConnectionStatus(ConnectionStatus::unauthorized); });
        notifyStateChanged();
        co_return;
    case ProbeResult::offline:
        goOffline();
        co_return;
    case ProbeResult::online:
    case ProbeResult::unprotected:
        break;
    }

    const auto status = co_await m_link.queryStatus(record.ipAddress, record.port, record.login, record.password);
    if (!self)
        co_return;
    if (!status) {
        goOffline();
        co_return;
    }
    if (!answers(previous))
        logDevice(LogSeverity::success, LogEventType::connectivity, { u"logDeviceOnline"_s, {} }, record);
    const ConnectionStatus connection
        = probe == ProbeResult::online ? ConnectionStatus::connected : ConnectionStatus::unprotected;
    // Applied to the live record n, not to the copy from before the waits, which may lack edits
    // made since.
    updateProjector(record.id, [&](const ProjectorNode &n) { return withStatusReadings(n, *status, connection); });
    notifyStateChanged();
    // If the projector was removed meanwhile, the old record stands in; its errors equal
    // themselves, so nothing is logged. Otherwise a new error text is logged once: "A" after "A"
    // stays silent, "B" after "A" is told.
    const ProjectorNode updated = projector(record.id).value_or(record);
    if (hasProjectorErrors(updated) && updated.errors != record.errors) {
        logDevice(LogSeverity::error, LogEventType::hardware,
            { u"logHardwareError"_s, { { u"error"_s, updated.errors } } }, record);
    }
}

} // namespace core

#include "workspace_poll.moc"
