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
// contacted, nor with which address and credentials. Whether a target takes commands is its
// state when its turn comes, so a projector that a poll pass found dead meanwhile costs no
// time-out. A call that begins while another is under way follows it from projector to
// projector: each waits at a projector only for what was asked of it before.
QCoro::Task<void> ProjectorService::sendToTargets(QList<ProjectorNode> targets, QString command)
{
    const Lifetime alive = lifetime();
    for (const ProjectorNode &target : std::as_const(targets)) {
        // What a poll found since, at the same address and with the same login, counts; an
        // edited address is another projector, and the target keeps the state it had.
        const auto takesCommandsNow = [this, &target] {
            const ProjectorNode *live = m_store.find(target.id);
            const bool same = live && live->ipAddress == target.ipAddress && live->port == target.port
                && live->login == target.login && live->password == target.password;
            return takesCommands(same ? live->connectionStatus : target.connectionStatus);
        };
        // Dead and refused projectors would each cost a time-out for nothing.
        if (!takesCommandsNow())
            continue;
        const quint64 askedAt = ++m_asked;
        // No temporaries inside the awaited expression: GCC 12 mis-destroys them.
        auto sending = m_link.sendCommandWhenDue(
            target.ipAddress, target.port, target.login, target.password, command, takesCommandsNow);
        const std::optional<bool> accepted = co_await std::move(sending);
        if (alive.expired())
            co_return;
        if (!accepted)
            continue;
        logDevice(*accepted ? LogSeverity::info : LogSeverity::error, LogEventType::command,
            { *accepted ? u"logCommandSent"_s : u"logCommandFailed"_s, { { u"label"_s, commandLabel(command) } } },
            target);
        if (*accepted)
            applyCommandEffects(target.id, command, askedAt);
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
    applyCommandEffects(id, command, ++m_asked);
}

void ProjectorService::applyCommandEffects(const QString &id, const QString &command, quint64 askedAt)
{
    const auto setPower = [&](PowerStatus power, std::chrono::milliseconds shutterReadDelay) {
        m_commandedAt[id].power = askedAt;
        m_store.updateProjector(id, [&](const ProjectorNode &n) { return n.withPowerStatus(power); });
        m_store.notifyStateChanged({ id });
        // A projector that powers up or down moves its shutter on its own; read it once it settled.
        if (const auto live = m_store.projector(id))
            startShutterRead(*live, shutterReadDelay);
    };
    const auto setShutter = [&](ShutterStatus shutter) {
        m_commandedAt[id].shutter = askedAt;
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

ProjectorNode ProjectorService::keepCommandedState(ProjectorNode reading, const ProjectorNode &live, quint64 readAt) const
{
    const auto commanded = m_commandedAt.constFind(live.id);
    if (commanded == m_commandedAt.cend())
        return reading;
    if (commanded->power > readAt)
        reading.powerStatus = live.powerStatus;
    if (commanded->shutter > readAt)
        reading.shutterStatus = live.shutterStatus;
    return reading;
}

// A reading asked for after a command shows what the projector made of it: the command's
// expectation need not be kept any longer.
void ProjectorService::forgetCommandsSeenBy(const QString &id, quint64 readAt, bool powerRead)
{
    const auto commanded = m_commandedAt.find(id);
    if (commanded == m_commandedAt.end())
        return;
    if (commanded->shutter < readAt)
        commanded->shutter = 0;
    if (powerRead && commanded->power < readAt)
        commanded->power = 0;
    if (commanded->power == 0 && commanded->shutter == 0)
        m_commandedAt.erase(commanded);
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
    const quint64 readAt = ++m_asked;
    const auto reply = co_await m_link.queryValue(
        live->ipAddress, live->port, live->login, live->password, QString(ntcontrol::shutterQuery));
    if (alive.expired() || !reply || *reply == ntcontrol::timeoutText || reply->contains("Error"_L1)
        || ntcontrol::isRefusedLogin(*reply))
        co_return;
    const ShutterStatus shutter = *reply == "1"_L1 ? ShutterStatus::closed : ShutterStatus::open;
    m_store.updateProjector(record.id,
        [&](const ProjectorNode &n) { return keepCommandedState(n.withShutterStatus(shutter), n, readAt); });
    forgetCommandsSeenBy(record.id, readAt, false);
}

} // namespace core
