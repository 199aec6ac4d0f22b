#pragma once

#include "core/app_closing.h"
#include "core/projector_service.h"
#include "core/workspace_notifier.h"
#include "tests/support/fake_clock.h"

#include <QList>

#include <memory>

namespace testing {

// Time-outs and timers cut down so that a test never waits for a real projector's patience.
core::ntcontrol::Timeouts quickLinkTimeouts();
// For a test whose projectors all answer: the fakes answer from the test's own thread, which a
// busy machine may leave waiting for seconds, so the link waits as long as it takes them.
core::ntcontrol::Timeouts patientLinkTimeouts();
core::workspace::Timings quickWorkspaceTimings();

class FakeProjector;

// A projector record on the canvas; offline and unselected unless changed.
core::ProjectorNode projectorNode(const QString &id, double x = 0, double y = 0);
// A record that reaches the given fake projector, in the given state.
core::ProjectorNode projectorNodeFor(
    const FakeProjector &fake, const QString &id, core::ConnectionStatus status, bool selected = false);

// A workspace store and its projector service, wired to an in-memory log, a settable
// custom-command list and its own closing flag, counting the store's state changes.
class WorkspaceHarness {
public:
    explicit WorkspaceHarness(core::workspace::Timings timings = quickWorkspaceTimings(),
        int pollIntervalSeconds = core::workspace::defaultPollIntervalSeconds);

    core::WorkspaceNotifier &store() { return *m_store; }
    core::WorkspaceNotifier *operator->() { return m_store.get(); }
    core::ProjectorService &service() { return *m_service; }
    // Destroys the service and the store as the container does at shut-down.
    void dispose()
    {
        m_service.reset();
        m_store.reset();
    }

    // Oldest first.
    const QList<core::LogEntry> &log() const { return m_log; }
    QStringList logKeys() const;
    int stateChanges() const { return m_stateChanges; }
    void resetCounts()
    {
        m_log.clear();
        m_stateChanges = 0;
    }

    FakeClock clock;
    core::AppClosing appClosing;
    QList<core::CustomCommand> customCommands;

private:
    QList<core::LogEntry> m_log;
    int m_stateChanges = 0;
    std::unique_ptr<core::WorkspaceNotifier> m_store;
    std::unique_ptr<core::ProjectorService> m_service;
};

} // namespace testing
