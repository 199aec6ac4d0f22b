/*
 * Supplies the time-outs, projector records and wiring that workspace tests share. The harness
 * builds a store and a service on top of it, and the service reports back through callbacks into
 * the harness's own log and command list. Tests drive the two and then read the log keys and the
 * count of state changes.
 */
#include "tests/support/workspace_harness.h"

#include "sim/projector/fake_projector.h"

using namespace std::chrono_literals;

namespace testing {

core::ntcontrol::Timeouts quickLinkTimeouts()
{
    return { 3000ms, 1000ms, 1000ms, 500ms };
}

core::ntcontrol::Timeouts patientLinkTimeouts()
{
    return { 60s, 60s, 60s, 60s };
}

core::workspace::Timings quickWorkspaceTimings()
{
    return { 400ms, 250ms, 1000ms };
}

core::ProjectorNode projectorNode(const QString &id, double x, double y)
{
    core::ProjectorNode node;
    node.id = id;
    node.name = id;
    node.ipAddress = QStringLiteral("127.0.0.1");
    node.x = x;
    node.y = y;
    return node;
}

core::ProjectorNode projectorNodeFor(
    const FakeProjector &fake, const QString &id, core::ConnectionStatus status, bool selected)
{
    core::ProjectorNode node = projectorNode(id);
    node.ipAddress = fake.ip();
    node.port = fake.port();
    node.connectionStatus = status;
    node.isSelected = selected;
    return node;
}

WorkspaceHarness::WorkspaceHarness(core::workspace::Timings timings, int pollIntervalSeconds)
{
    core::ProjectorService::Services services;
    services.linkTimeouts = quickLinkTimeouts();
    services.timings = timings;
    // The service gets bare pointers to members of the harness, which are declared before it and
    // so outlive it.
    services.clock = &clock;
    services.appClosing = &appClosing;
    services.pollIntervalSeconds = pollIntervalSeconds;
    services.logEvent = [this](core::LogEntry entry) { m_log.append(std::move(entry)); };
    // Read at each call, so a test can change the list after construction.
    services.customCommands = [this] { return customCommands; };
    m_store = std::make_unique<core::WorkspaceNotifier>();
    QObject::connect(m_store.get(), &core::WorkspaceNotifier::stateChanged, [this] { ++m_stateChanges; });
    // The service is given a reference to the store, so the store is built first and must be
    // destroyed last.
    m_service = std::make_unique<core::ProjectorService>(*m_store, std::move(services));
}

QStringList WorkspaceHarness::logKeys() const
{
    QStringList keys;
    for (const core::LogEntry &entry : m_log)
        keys << entry.message.key;
    return keys;
}

} // namespace testing
