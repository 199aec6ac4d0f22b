/*
 * Creates the OSC server's notifier and the scheduler on first request, wired to the core
 * container's stores and clock, and returns the same object on later calls.
 */
#include "automation/automation_providers.h"

#include "automation/osc_server_notifier.h"
#include "automation/scheduler.h"
#include "core/providers.h"

namespace automation {

AutomationProviders::AutomationProviders(core::Providers &core, QObject *parent)
    : QObject(parent)
    , m_core(core)
{
}

// Defined here because the header only forward-declares both services, and unique_ptr needs their
// complete types to delete them.
AutomationProviders::~AutomationProviders() = default;

OscServerNotifier &AutomationProviders::oscProvider()
{
    if (!m_osc) {
        m_osc = std::make_unique<OscServerNotifier>(OscServerNotifier::Stores {
            m_core.appSettingsProvider(), m_core.projectorService(), *m_core.environment().clock,
            &m_core.eventLogProvider() });
    }
    return *m_osc;
}

Scheduler &AutomationProviders::scheduler()
{
    if (!m_scheduler) {
        m_scheduler = std::make_unique<Scheduler>(m_core.scheduledTasksProvider(), *m_core.environment().clock,
            Scheduler::workspaceDispatch(m_core.projectorService(), m_core.eventLogProvider()));
    }
    return *m_scheduler;
}

} // namespace automation
