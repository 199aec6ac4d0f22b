/*
 * Builds the application's stores on demand and wires them to each other. An accessor makes its
 * store on the first call, asking the other accessors for what that store needs, so dependencies
 * come into being first; later calls return the same object. Stores receive plain pointers and
 * references to one another, which stay valid because the container owns them and its members are
 * declared in dependency order.
 */
#include "core/providers.h"

#include "core/app_closing.h"
#include "core/app_settings_notifier.h"
#include "core/custom_commands_notifier.h"
#include "core/event_log_notifier.h"
#include "core/project_state_notifier.h"
#include "core/scheduled_tasks_notifier.h"
#include "core/secure_store.h"
#include "core/user_file.h"

#include <QDir>

namespace core {

Providers::Providers(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_appClosing(std::make_unique<AppClosing>())
{
}

// Members go in reverse order, so the workspace (which logs and reads custom commands) is
// destroyed before the stores it uses.
Providers::~Providers() = default;

AppClosing &Providers::appClosing()
{
    return *m_appClosing;
}

AppSettingsNotifier &Providers::appSettingsProvider()
{
    // The argument call may itself build the file reports, and through them the event log, before
    // the settings exist.
    if (!m_appSettings)
        m_appSettings = std::make_unique<AppSettingsNotifier>(m_environment.folders, &userFileReports());
    return *m_appSettings;
}

EventLogNotifier &Providers::eventLogProvider()
{
    if (!m_eventLog)
        m_eventLog = std::make_unique<EventLogNotifier>(*m_environment.clock);
    return *m_eventLog;
}

UserFileReports &Providers::userFileReports()
{
    if (!m_userFileReports)
        m_userFileReports = std::make_unique<UserFileReports>(&eventLogProvider());
    return *m_userFileReports;
}

CustomCommandsNotifier &Providers::customCommandsProvider()
{
    if (!m_customCommands)
        m_customCommands = std::make_unique<CustomCommandsNotifier>(m_environment.folders, &userFileReports());
    return *m_customCommands;
}

ScheduledTasksNotifier &Providers::scheduledTasksProvider()
{
    if (!m_scheduledTasks)
        m_scheduledTasks = std::make_unique<ScheduledTasksNotifier>();
    return *m_scheduledTasks;
}

WorkspaceNotifier &Providers::workspaceProvider()
{
    // Goes through the service so that the workspace never exists without the poll and commands
    // that work on it.
    return projectorService().store();
}

ProjectorService &Providers::projectorService()
{
    if (m_projectorService)
        return *m_projectorService;
    // The service keeps a reference to this store, so the store must be made first and destroyed
    // last.
    m_workspace = std::make_unique<WorkspaceNotifier>();
    ProjectorService::Services services;
    services.linkTimeouts = m_environment.linkTimeouts;
    services.digestCases = m_digestCases;
    services.timings = m_environment.workspaceTimings;
    services.clock = m_environment.clock.get();
    services.appClosing = m_appClosing.get();
    // Read once: later changes reach the poll only through restartPolling.
    services.pollIntervalSeconds = appSettingsProvider().state().pollingIntervalSeconds;
    // Looks the log up at each call, so the log is built at the first entry if nothing asked for
    // it earlier.
    services.logEvent = [this](LogEntry entry) { eventLogProvider().addLogEntry(std::move(entry)); };
    services.customCommands = [this] { return customCommandsProvider().state(); };
    m_projectorService = std::make_unique<ProjectorService>(*m_workspace, std::move(services));
    return *m_projectorService;
}

ProjectorLink Providers::projectorLink() const
{
    return ProjectorLink(m_environment.linkTimeouts, m_digestCases);
}

std::function<std::unique_ptr<platform::HostTools>()> Providers::hostToolsFactory() const
{
    // Captures copies rather than this: the factory keeps the child processes alive and stays
    // usable after the container is gone.
    return [make = m_environment.hostTools, processes = m_environment.childProcesses]() -> std::unique_ptr<platform::HostTools> {
        if (!make || !processes)
            return nullptr;
        return make(*processes);
    };
}

ProjectStateNotifier &Providers::projectStateProvider()
{
    if (!m_projectState) {
        ProjectStateNotifier::Services services;
        // Reading the project state first therefore also builds the projector service and starts
        // its poll.
        services.workspace = &workspaceProvider();
        services.projectors = &projectorService();
        services.scheduledTasks = &scheduledTasksProvider();
        // Asked once, here: a maker set after this point does not reach the project store already
        // built.
        services.computers = m_computerDocument ? &m_computerDocument() : nullptr;
        services.eventLog = &eventLogProvider();
        services.recentProjectsFilePath = recentProjectsFilePath(m_environment.folders);
        services.fileReports = &userFileReports();
        m_projectState = std::make_unique<ProjectStateNotifier>(std::move(services));
    }
    return *m_projectState;
}

SecureStore &Providers::secureStore()
{
    // The registry copy and the key are obtained only on this first call, then kept for the
    // container's life.
    if (!m_secureStore)
        m_secureStore = std::make_unique<SecureStore>(m_environment.folders,
                                                      platform::createRegistryBlobStore(m_environment.folders),
                                                      SecureStore::configuredKey());
    return *m_secureStore;
}

} // namespace core
