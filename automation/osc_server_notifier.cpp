#include "automation/osc_server_notifier.h"

#include "core/app_settings_notifier.h"
#include "core/workspace_notifier.h"

namespace automation {

namespace {

QCoro::Task<void> sendFromOsc(
    QPointer<core::WorkspaceNotifier> workspace, QString command, std::optional<QString> groupId, bool all)
{
    if (workspace)
        co_await workspace->sendFromOsc(std::move(command), std::move(groupId), all);
}

} // namespace

OscServerNotifier::OscServerNotifier(Stores stores, QObject *parent)
    : QObject(parent)
    , m_settings(stores.settings)
    , m_workspace(&stores.workspace)
    , m_server(stores.clock)
{
}

OscServerNotifier::~OscServerNotifier()
{
    m_server.closeOscSocket();
    releaseWorkspaceCallback();
}

void OscServerNotifier::startOscServer()
{
    const core::AppSettings settings = m_settings.state();
    wireOscCallbacks();
    m_server.bindOscSocket(
        settings.oscNetworkDevice, settings.oscReceivePort, settings.oscSendIp, settings.oscSendPort);
    setState(m_server.running());
    m_settings.setOscActive(true);
    if (m_workspace) {
        m_workspace->setOnStateChanged([this] { m_server.pushOscStatusIfChanged(); });
        m_callbackInstalled = true;
    }
}

void OscServerNotifier::stopOscServer()
{
    m_server.closeOscSocket();
    setState(false);
    m_settings.setOscActive(false);
    releaseWorkspaceCallback();
}

void OscServerNotifier::wireOscCallbacks()
{
    const QPointer<core::WorkspaceNotifier> workspace = m_workspace;
    m_server.setCallbacks({
        .onOscCommand = [workspace](QString command, std::optional<QString> groupId,
                            bool all) { return sendFromOsc(workspace, std::move(command), std::move(groupId), all); },
        .readStatusCounts = [workspace] { return workspace ? countOscStatus(workspace->state()) : OscStatusCounts {}; },
        .groupIdForAddress = [workspace](const QString &address) -> std::optional<QString> {
            if (!workspace)
                return std::nullopt;
            for (const core::ProjectorGroup &group : workspace->groups()) {
                if (group.oscAddress == address)
                    return group.id;
            }
            return std::nullopt;
        },
        .customCommandTextForSlug = [workspace](const QString &slug) -> std::optional<QString> {
            return workspace ? workspace->findCustomCommand(slug) : std::nullopt;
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

void OscServerNotifier::releaseWorkspaceCallback()
{
    // Only our own callback is taken back; nothing else installs one, but a stopped server must
    // not clear a callback it never set.
    if (m_callbackInstalled && m_workspace)
        m_workspace->setOnStateChanged({});
    m_callbackInstalled = false;
}

} // namespace automation
