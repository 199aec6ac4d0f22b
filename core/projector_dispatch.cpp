#include "core/command_label.h"
#include "core/custom_command_slug.h"
#include "core/ntcontrol_commands.h"
#include "core/projector_service.h"
#include "core/workspace_notifier.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace core {

// --- Senders ---

QCoro::Task<void> ProjectorService::sendToSelected(QString command)
{
    QList<ProjectorNode> targets;
    for (const ProjectorNode &node : m_store.state()) {
        if (node.isSelected)
            targets << node;
    }
    return sendToTargets(std::move(targets), std::move(command));
}

QCoro::Task<void> ProjectorService::sendToGroup(QString groupId, QString command)
{
    QList<ProjectorNode> targets;
    for (const ProjectorNode &node : m_store.state()) {
        if (node.groupId == groupId)
            targets << node;
    }
    return sendToTargets(std::move(targets), std::move(command));
}

QCoro::Task<void> ProjectorService::sendToAll(QString command)
{
    return sendToTargets(m_store.state(), std::move(command));
}

// The targets are fixed when the call begins: later edits of the list do not change who is
// contacted, nor with which address and credentials.
QCoro::Task<void> ProjectorService::sendToTargets(QList<ProjectorNode> targets, QString command)
{
    const Lifetime alive = lifetime();
    for (const ProjectorNode &target : std::as_const(targets)) {
        // Dead and refused projectors would each cost a time-out for nothing.
        if (target.connectionStatus != ConnectionStatus::connected
            && target.connectionStatus != ConnectionStatus::unprotected)
            continue;
        const bool accepted
            = co_await m_link.sendCommand(target.ipAddress, target.port, target.login, target.password, command);
        if (alive.expired())
            co_return;
        logDevice(accepted ? LogSeverity::info : LogSeverity::error, LogEventType::command,
            { accepted ? u"logCommandSent"_s : u"logCommandFailed"_s, { { u"label"_s, commandLabel(command) } } },
            target);
        if (accepted)
            applyCommandEffects(target.id, command);
    }
}

QCoro::Task<void> ProjectorService::sendFromOsc(QString command, std::optional<QString> groupId, bool all)
{
    QString target = u"unknown"_s;
    if (all) {
        target = u"all projectors"_s;
    } else if (groupId) {
        target = u"group"_s;
        for (const ProjectorGroup &group : m_store.groups()) {
            if (group.id == *groupId) {
                target = u"group: "_s + group.oscAddress;
                break;
            }
        }
    }
    log(LogSeverity::info, LogEventType::osc,
        { u"logOscSent"_s, { { u"label"_s, commandLabel(command) }, { u"target"_s, target } } });
    if (all)
        co_await sendToAll(std::move(command));
    else if (groupId)
        co_await sendToGroup(*groupId, std::move(command));
}

std::optional<QString> ProjectorService::findCustomCommand(QStringView key) const
{
    if (!m_services.customCommands)
        return std::nullopt;
    const QList<CustomCommand> commands = m_services.customCommands();
    for (const CustomCommand &custom : commands) {
        if (customCommandSlug(custom.name) == key)
            return custom.command;
    }
    return std::nullopt;
}

// --- Expected state ---

void ProjectorService::applyCommandEffects(const QString &id, const QString &command)
{
    const auto setPower = [&](PowerStatus power, std::chrono::milliseconds shutterReadDelay) {
        m_store.updateProjector(id, [&](const ProjectorNode &n) { return n.withPowerStatus(power); });
        m_store.notifyStateChanged({ id });
        // A projector that powers up or down moves its shutter on its own; read it once it settled.
        if (const auto live = m_store.projector(id))
            startShutterRead(*live, shutterReadDelay);
    };
    const auto setShutter = [&](ShutterStatus shutter) {
        m_store.updateProjector(id, [&](const ProjectorNode &n) { return n.withShutterStatus(shutter); });
        m_store.notifyStateChanged({ id });
    };
    if (command == ntcontrol::powerOn)
        setPower(PowerStatus::on, m_services.timings.shutterReadAfterPowerOn);
    else if (command == ntcontrol::standby)
        setPower(PowerStatus::standby, m_services.timings.shutterReadAfterPowerOff);
    else if (command == ntcontrol::shutterOpen)
        setShutter(ShutterStatus::open);
    else if (command == ntcontrol::shutterClose)
        setShutter(ShutterStatus::closed);
}

void ProjectorService::startShutterRead(const ProjectorNode &record, std::chrono::milliseconds delay)
{
    // A child timer: destroying the service cancels every read still waiting.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(delay);
    connect(timer, &QTimer::timeout, this, [this, timer, record] {
        m_rePollTimers.removeOne(timer);
        timer->deleteLater();
        queryShutter(record);
    });
    m_rePollTimers.append(timer);
    timer->start();
}

QCoro::Task<void> ProjectorService::queryShutter(ProjectorNode record)
{
    const auto live = m_store.projector(record.id);
    if (!live)
        co_return;
    const Lifetime alive = lifetime();
    const auto reply = co_await m_link.queryValue(
        live->ipAddress, live->port, live->login, live->password, QString(ntcontrol::shutterQuery));
    if (alive.expired() || !reply || *reply == ntcontrol::timeoutText || reply->contains("Error"_L1)
        || ntcontrol::isRefusedLogin(*reply))
        co_return;
    const ShutterStatus shutter = *reply == "1"_L1 ? ShutterStatus::closed : ShutterStatus::open;
    m_store.updateProjector(record.id, [&](const ProjectorNode &n) { return n.withShutterStatus(shutter); });
}

} // namespace core
