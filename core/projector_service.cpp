#include "core/projector_service.h"

#include "core/app_closing.h"
#include "core/clock.h"
#include "core/workspace_notifier.h"

#include <QTimer>

namespace core {

bool takesCommands(ConnectionStatus status)
{
    return status == ConnectionStatus::connected || status == ConnectionStatus::unprotected;
}

ProjectorService::ProjectorService(WorkspaceNotifier &store, Services services, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_services(std::move(services))
    , m_alive(std::make_shared<int>(0))
    , m_link(m_services.linkTimeouts,
          m_services.digestCases ? m_services.digestCases : std::make_shared<ntcontrol::DigestCaseMemory>())
    , m_pollTimer(new QTimer(this))
{
    m_pollTimer->setSingleShot(true);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { pollTick(m_scheduledGeneration); });
    if (m_services.appClosing) {
        connect(m_services.appClosing, &AppClosing::changed, this, &ProjectorService::resumePollingAfterCancelledClose);
    }
    connect(&m_store, &WorkspaceNotifier::connectionEdited, this,
        [this](const QString &id, const QString &ipAddress, int port) { reconnectProjector(id, ipAddress, port); });
    restartPolling(m_services.pollIntervalSeconds);
}

// Timers are children and die with the service, so no poll tick or shutter re-read runs after
// this. The exchanges in flight end here, not at their time limits: their coroutines find the
// lifetime expired and stop without touching the store.
ProjectorService::~ProjectorService()
{
    m_alive.reset();
    m_link.cancelExchanges();
}

// --- Event log ---

void ProjectorService::log(LogSeverity severity, LogEventType type, LogMessage message,
    std::optional<QString> deviceAddress, std::optional<QString> deviceName)
{
    if (!m_services.logEvent)
        return;
    const QDateTime now = m_services.clock ? m_services.clock->now() : QDateTime::currentDateTime();
    m_services.logEvent(
        LogEntry(now, severity, type, std::move(message), std::move(deviceAddress), std::move(deviceName)));
}

void ProjectorService::logDevice(LogSeverity severity, LogEventType type, LogMessage message, const ProjectorNode &node)
{
    log(severity, type, std::move(message), node.ipAddress, node.name);
}

} // namespace core
