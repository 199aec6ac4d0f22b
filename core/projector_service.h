#pragma once

#include "core/custom_command.h"
#include "core/log_entry.h"
#include "core/projector_link.h"
#include "core/projector_node.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace core {

class AppClosing;
class Clock;
class WorkspaceNotifier;

namespace detail {
class PollPass;
}

namespace workspace {

inline constexpr int defaultPollIntervalSeconds = 60;

struct Timings {
    std::chrono::milliseconds shutterReadAfterPowerOn { 8000 };
    std::chrono::milliseconds shutterReadAfterPowerOff { 5000 };
    // The length of one second of the poll interval; tests shrink it.
    std::chrono::milliseconds pollSecond { 1000 };
};

} // namespace workspace

// Connected or unprotected: a projector that greeted and took its login. The senders skip every other.
bool takesCommands(ConnectionStatus status);

// Talks to the projectors of one workspace: the status poll, the commands and the shutter
// re-reads after power commands. Everything it learns goes into the store through the store's
// own operations; the store knows nothing of the network.
//
// Destroying the service ends its exchanges at once: their sockets close, and the coroutines
// waiting on them finish without writing anything.
class ProjectorService : public QObject {
    Q_OBJECT
public:
    struct Services {
        ntcontrol::Timeouts linkTimeouts;
        // Which answer case each projector takes, shared with the other links to the same
        // projectors; none gives the service a memory of its own.
        std::shared_ptr<ntcontrol::DigestCaseMemory> digestCases;
        workspace::Timings timings;
        const Clock *clock = nullptr;
        // Adds one entry to the event log.
        std::function<void(LogEntry)> logEvent;
        // The custom commands in their stored order.
        std::function<QList<CustomCommand>()> customCommands;
        AppClosing *appClosing = nullptr;
        // Read once from the settings when the service is built.
        int pollIntervalSeconds = workspace::defaultPollIntervalSeconds;
    };

    // Starts the poll's timer chain with the given interval.
    ProjectorService(WorkspaceNotifier &store, Services services, QObject *parent = nullptr);
    ~ProjectorService() override;

    WorkspaceNotifier &store() const { return m_store; }

    // Status poll.
    QCoro::Task<void> refreshAllStatus();
    void restartPolling(int intervalSeconds = workspace::defaultPollIntervalSeconds);
    // Clamped to 1..maxPollingIntervalSeconds.
    int pollIntervalSeconds() const { return m_pollIntervalSeconds; }
    // The timer of the chain is armed (false while a pass runs and after the chain ended).
    bool isPollScheduled() const;
    bool isPolling() const { return m_runningPass != nullptr; }
    QCoro::Task<void> pollProjector(ProjectorNode record);
    QCoro::Task<void> reconnectProjector(QString id, QString ipAddress, int port);

    // Commands. Each completes when the last target has answered.
    QCoro::Task<void> sendToSelected(QString command);
    QCoro::Task<void> sendToGroup(QString groupId, QString command);
    QCoro::Task<void> sendToAll(QString command);
    QCoro::Task<void> sendFromOsc(QString command, std::optional<QString> groupId, bool all = false);
    std::optional<QString> findCustomCommand(QStringView key) const;
    void applyCommandEffects(const QString &id, const QString &command);
    QCoro::Task<void> queryShutter(ProjectorNode record);
    // Shutter re-reads waiting for their time after a power command.
    qsizetype pendingShutterReads() const { return m_rePollTimers.size(); }

Q_SIGNALS:
    // An import found no free place on the canvas for `count` of its projectors: they lie over
    // other cards (never over a name). The operator is told.
    void placedOverFullCanvas(int count);

private:
    // Held by every coroutine of the service across its waits. It expires when the destructor
    // begins, before the exchanges are ended; a QPointer would still be set then.
    using Lifetime = std::weak_ptr<const void>;
    Lifetime lifetime() const { return m_alive; }

    void schedulePoll(int generation);
    QCoro::Task<void> pollTick(int generation);
    QCoro::Task<void> runPass(std::shared_ptr<detail::PollPass> pass);
    QCoro::Task<void> pollAllProjectors();
    QCoro::Task<void> pollProjector(ProjectorNode record, ConnectionStatus previous);
    void resumePollingAfterCancelledClose(bool closing);
    bool appClosing() const;

    QCoro::Task<void> sendToTargets(QList<ProjectorNode> targets, QString command);
    void applyCommandEffects(const QString &id, const QString &command, quint64 askedAt);
    // A reading keeps the power and shutter that a command asked for after the reading was.
    ProjectorNode keepCommandedState(ProjectorNode reading, const ProjectorNode &live, quint64 readAt) const;
    void forgetCommandsSeenBy(const QString &id, quint64 readAt, bool powerRead);
    void startShutterRead(const ProjectorNode &record, std::chrono::milliseconds delay);
    void log(LogSeverity severity, LogEventType type, LogMessage message, std::optional<QString> deviceAddress = {},
        std::optional<QString> deviceName = {});
    void logDevice(LogSeverity severity, LogEventType type, LogMessage message, const ProjectorNode &node);

    WorkspaceNotifier &m_store;
    Services m_services;
    std::shared_ptr<const void> m_alive;
    ProjectorLink m_link;
    QTimer *m_pollTimer = nullptr;
    int m_pollIntervalSeconds = workspace::defaultPollIntervalSeconds;
    int m_pollGeneration = 0;
    int m_scheduledGeneration = 0;
    // The generation whose chain a closing window ended, so a cancelled close can revive it.
    std::optional<int> m_chainEndedByClosing;
    std::shared_ptr<detail::PollPass> m_runningPass;
    QList<QTimer *> m_rePollTimers;
    // Counts what the service asks of its projectors. A projector takes its exchanges in the
    // order asked, so a higher count was carried out later.
    quint64 m_asked = 0;
    // When the latest accepted power and shutter commands of each projector were asked for;
    // only until a reading asked for after them has come in.
    struct CommandedAt {
        quint64 power = 0;
        quint64 shutter = 0;
    };
    QHash<QString, CommandedAt> m_commandedAt;
};

} // namespace core
