/*
 * Connects the OSC server to the settings, the projector service and the workspace, and keeps the
 * on or off state that observers see. Starting installs the callbacks, binds the socket and then
 * watches the workspace, so that state changes push new counts. Stopping undoes the bind and the
 * watch. A settings change is applied with as little disturbance as possible: a new target leaves
 * the socket open, while a new listen address or port goes through a full start.
 */
#include "automation/osc_server_notifier.h"

#include "core/app_settings_notifier.h"
#include "core/event_log_notifier.h"
#include "core/projector_service.h"
#include "core/workspace_notifier.h"

using namespace Qt::StringLiterals;

namespace automation {

namespace {

// A free coroutine taking its arguments by value keeps them in its own frame. A coroutine lambda
// would read its captures from the closure, which may be replaced while the command is still
// running.
QCoro::Task<void> sendFromOsc(
    QPointer<core::ProjectorService> projectors, QString command, std::optional<QString> groupId, bool all)
{
    if (projectors)
        co_await projectors->sendFromOsc(std::move(command), std::move(groupId), all);
}

} // namespace

OscServerNotifier::OscServerNotifier(Stores stores, QObject *parent)
    : QObject(parent)
    , m_settings(stores.settings)
    , m_projectors(&stores.projectors)
    , m_workspace(&stores.projectors.store())
    , m_eventLog(stores.eventLog)
    , m_server(stores.clock)
{
}

OscServerNotifier::~OscServerNotifier()
{
    m_server.closeOscSocket();
    stopWatchingWorkspace();
}

void OscServerNotifier::startOscServer()
{
    const core::AppSettings settings = m_settings.state();
    wireOscCallbacks();
    const bool bound = m_server.bindOscSocket(
        settings.oscNetworkDevice, settings.oscReceivePort, settings.oscSendIp, settings.oscSendPort);
    m_failure = bound ? QString() : m_server.bindError();
    if (!bound && m_eventLog) {
        m_eventLog->log(core::LogSeverity::error, core::LogEventType::osc,
            core::LogMessage { u"logOscStartFailed"_s, { { u"error"_s, core::LogValue(m_failure) } } });
    }
    setState(bound);
    // The state may stay off while the reason is new.
    if (!bound)
        Q_EMIT changed();
    // Set even after a failed bind: the setting records that OSC is wanted, so startIfSwitchedOn()
    // will try again.
    m_settings.setOscActive(true);
    // The handle keeps restarts from adding a second connection. Watching after a failed bind is
    // harmless, as the server sends no counts without a socket.
    if (m_workspace && !m_stateWatch) {
        m_stateWatch = connect(
            m_workspace, &core::WorkspaceNotifier::stateChanged, this, [this] { m_server.pushOscStatusIfChanged(); });
    }
}

void OscServerNotifier::startIfSwitchedOn()
{
    if (m_settings.state().oscActive)
        startOscServer();
}

void OscServerNotifier::stopOscServer()
{
    // Cleared before setState() signals, so observers of the change no longer find the old reason.
    m_failure.clear();
    m_server.closeOscSocket();
    setState(false);
    m_settings.setOscActive(false);
    stopWatchingWorkspace();
}

void OscServerNotifier::applyOscSettings()
{
    if (!m_state)
        return; // a stopped server takes them when it starts
    const core::AppSettings settings = m_settings.state();
    // The server keeps the values it was asked for, so this compares setting with setting.
    // Changing only the send port from 9000 to 9001 leaves the socket open.
    if (settings.oscNetworkDevice == m_server.listenAddress() && settings.oscReceivePort == m_server.receivePort()) {
        // Setting a target forgets the counts last sent, so an unchanged target is left alone to
        // avoid resending all three.
        if (settings.oscSendIp != m_server.sendTargetHost() || settings.oscSendPort != m_server.sendTargetPort())
            m_server.setSendTarget(settings.oscSendIp, settings.oscSendPort);
        return;
    }
    // The old socket closes before the new one binds, whatever becomes of the bind.
    startOscServer();
}

void OscServerNotifier::wireOscCallbacks()
{
    // Guarded pointers let the callbacks outlive the stores: they then find nothing or report zero
    // counts.
    const QPointer<core::ProjectorService> projectors = m_projectors;
    const QPointer<core::WorkspaceNotifier> workspace = m_workspace;
    m_server.setCallbacks({
        .onOscCommand = [projectors](QString command, std::optional<QString> groupId,
                            bool all) { return sendFromOsc(projectors, std::move(command), std::move(groupId), all); },
        .readStatusCounts = [workspace] { return workspace ? countOscStatus(workspace->state()) : OscStatusCounts {}; },
        .groupIdForAddress = [workspace](const QString &address) -> std::optional<QString> {
            if (!workspace)
                return std::nullopt;
            // The first group with exactly this address wins if several share it.
            for (const core::ProjectorGroup &group : workspace->groups()) {
                if (group.oscAddress == address)
                    return group.id;
            }
            return std::nullopt;
        },
        .customCommandTextForSlug = [projectors](const QString &slug) -> std::optional<QString> {
            return projectors ? projectors->findCustomCommand(slug) : std::nullopt;
        },
    });
}

void OscServerNotifier::setState(bool running)
{
    if (m_state == running)
        return;
    m_state = running;
    Q_EMIT changed();
}

void OscServerNotifier::stopWatchingWorkspace()
{
    // The exchange empties the handle, which lets the next start connect again; disconnecting an
    // empty handle does nothing.
    disconnect(std::exchange(m_stateWatch, {}));
}

} // namespace automation
