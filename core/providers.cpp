#include "core/providers.h"

#include "core/app_closing.h"
#include "core/app_settings_notifier.h"
#include "core/custom_commands_notifier.h"
#include "core/event_log_notifier.h"
#include "core/scheduled_tasks_notifier.h"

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
    if (!m_appSettings)
        m_appSettings = std::make_unique<AppSettingsNotifier>(m_environment.folders);
    return *m_appSettings;
}

EventLogNotifier &Providers::eventLogProvider()
{
    if (!m_eventLog)
        m_eventLog = std::make_unique<EventLogNotifier>(*m_environment.clock);
    return *m_eventLog;
}

CustomCommandsNotifier &Providers::customCommandsProvider()
{
    if (!m_customCommands)
        m_customCommands = std::make_unique<CustomCommandsNotifier>(m_environment.folders);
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
    if (m_workspace)
        return *m_workspace;
    WorkspaceNotifier::Services services;
    services.linkTimeouts = m_environment.linkTimeouts;
    services.timings = m_environment.workspaceTimings;
    services.clock = m_environment.clock.get();
    services.appClosing = m_appClosing.get();
    // Read once: later changes reach the poll only through restartPolling.
    services.pollIntervalSeconds = appSettingsProvider().state().pollingIntervalSeconds;
    services.logEvent = [this](LogEntry entry) { eventLogProvider().addLogEntry(std::move(entry)); };
    services.customCommands = [this] { return customCommandsProvider().state(); };
    m_workspace = std::make_unique<WorkspaceNotifier>(std::move(services));
    return *m_workspace;
}

} // namespace core
