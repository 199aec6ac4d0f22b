/*
 * Builds the computer store on first use and connects it to the core container's clock, log,
 * closing flag and tools. The constructor registers a callback through which the core container
 * can trigger that same first use, and the destructor clears it so that it cannot reach a
 * destroyed object.
 */
#include "computers/computer_providers.h"

#include "computers/computer_list_notifier.h"
#include "core/event_log_notifier.h"
#include "core/providers.h"
#include "platform/host_tools.h"

namespace computers {

ComputerProviders::ComputerProviders(core::Providers &core, QObject *parent)
    : ComputerProviders(core, Services {}, parent)
{
}

ComputerProviders::ComputerProviders(core::Providers &core, Services services, QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_services(std::move(services))
{
    m_core.setComputerDocument([this]() -> core::ComputerDocument & { return computerListProvider(); });
}

ComputerProviders::~ComputerProviders()
{
    m_core.setComputerDocument({});
}

ComputerListNotifier &ComputerProviders::computerListProvider()
{
    if (m_computerList)
        return *m_computerList;
    const core::Environment &environment = m_core.environment();
    ComputerListNotifier::Services services;
    services.clock = environment.clock.get();
    services.appClosing = &m_core.appClosing();
    // Captures the core container, not this object, and looks the event log up at each entry
    // instead of when the store is built.
    services.logEvent = [&providers = m_core](core::LogEntry entry) { providers.eventLogProvider().addLogEntry(std::move(entry)); };
    const auto makeTools = m_core.hostToolsFactory();
    services.prober = std::make_unique<ComputerProbeIsolate>(makeTools, m_services.timings.workerReadyLimit);
    services.network
        = std::make_unique<WakeOnLanService>(*environment.clock, environment.adapterAddresses, m_services.wakeOnLan);
    // A second set of tools for the store's own commands; the prober makes its set in the worker
    // thread, so the two threads share none.
    services.hostTools = std::shared_ptr<platform::HostTools>(makeTools());
    services.timings = m_services.timings;
    services.probe = m_services.probe;
    m_computerList = std::make_unique<ComputerListNotifier>(std::move(services));
    return *m_computerList;
}

ComputersRefreshingNotifier &ComputerProviders::computersRefreshingProvider()
{
    // The flag belongs to the store, so asking for it builds the store too if needed.
    return computerListProvider().refreshing();
}

} // namespace computers
