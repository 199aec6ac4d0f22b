#pragma once

#include "core/custom_command.h"
#include "core/log_entry.h"
#include "core/projector_group.h"
#include "core/projector_link.h"
#include "core/projector_node.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace core {

class AppClosing;
class Clock;

namespace detail {
class PollPass;
}

namespace workspace {

// Canvas units: a card covers cardWidth x cardHeight from its top-left corner.
inline constexpr double cardWidth = 120;
inline constexpr double cardHeight = 100;
inline constexpr double maxX = 2880;
inline constexpr double maxY = 2900;
inline constexpr double gridStep = 20;
inline constexpr qsizetype maxUndoSteps = 50;
inline constexpr int defaultPollIntervalSeconds = 60;

struct Timings {
    std::chrono::milliseconds shutterReadAfterPowerOn { 8000 };
    std::chrono::milliseconds shutterReadAfterPowerOff { 5000 };
    // The length of one second of the poll interval; tests shrink it.
    std::chrono::milliseconds pollSecond { 1000 };
};

} // namespace workspace

// One step of the undo history: the stored fields of every projector (run-time state reset)
// and the groups.
struct WorkspaceSnapshot {
    QList<ProjectorNode> nodes;
    QList<ProjectorGroup> groups;
};

// The projector workspace: projectors in display and poll order, their groups, the undo
// history and the canvas gestures; it also runs the status poll and sends commands.
class WorkspaceNotifier : public QObject {
    Q_OBJECT
public:
    struct Services {
        ntcontrol::Timeouts linkTimeouts;
        workspace::Timings timings;
        const Clock *clock = nullptr;
        // Adds one entry to the event log.
        std::function<void(LogEntry)> logEvent;
        // The custom commands in their stored order.
        std::function<QList<CustomCommand>()> customCommands;
        AppClosing *appClosing = nullptr;
        // Read once from the settings when the store is built.
        int pollIntervalSeconds = workspace::defaultPollIntervalSeconds;
    };

    explicit WorkspaceNotifier(Services services, QObject *parent = nullptr);
    ~WorkspaceNotifier() override;

    const QList<ProjectorNode> &state() const { return m_nodes; }
    const QList<ProjectorGroup> &groups() const { return m_groups; }
    std::optional<ProjectorNode> projector(QStringView id) const;
    bool canUndo() const { return !m_undoStack.isEmpty(); }
    bool canRedo() const { return !m_redoStack.isEmpty(); }

    // Installed by the OSC server while it runs; called after every change of projector state.
    void setOnStateChanged(std::function<void()> callback) { m_onStateChanged = std::move(callback); }
    bool hasOnStateChanged() const { return bool(m_onStateChanged); }
    void notifyStateChanged();

    // Selection.
    void selectOnTap(const QString &id, bool additive);
    void applySelectionChange(const QString &id, bool additive);
    void selectAll();
    void deselectAll();
    void toggleSelectAll();
    void selectGroupOfNode(const std::optional<QString> &groupId);
    void toggleGroupSelection(const std::optional<QString> &groupId, bool keepOthers);

    // Marquee selection on empty canvas.
    void beginMarquee(bool additive);
    void updateMarquee(const QRectF &rect, bool additive);
    void endMarquee();

    // Dragging cards; positions come from the start positions plus the total offset.
    void beginNodeDrag();
    void moveDraggedNodes(const QString &id, QPointF offset, const QHash<QString, QPointF> &startPositions);
    void snapDraggedNodes(const QString &id);
    void endNodeDrag();

    // List edits.
    void removeProjector(const QString &id);
    void deleteSelectedProjectors();
    void updateProjectorConnection(
        const QString &id, const QString &ipAddress, const QString &login, const QString &password);
    void assignToGroup(const QStringList &ids, const std::optional<QString> &groupId);

    // Groups.
    void addGroup(const ProjectorGroup &group);
    void updateGroup(const ProjectorGroup &group);
    void removeGroup(const QString &groupId);

    // History.
    void pushUndoSnapshot();
    void undo();
    void redo();

    // A project opened or a new one started; the history stays.
    void setProjectors(QList<ProjectorNode> nodes);
    // A history belongs to one project: opening or starting another one forgets it.
    void clearHistory();
    // Each group keeps its address unless it is invalid or an earlier group uses it.
    void setGroups(QList<ProjectorGroup> groups);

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
    // The projector list or the group list was replaced.
    void changed();
    // canUndo or canRedo may have changed.
    void historyChanged();

private:
    void publish(QList<ProjectorNode> nodes);
    void publish(QList<ProjectorNode> nodes, QList<ProjectorGroup> groups);
    void updateProjector(const QString &id, const std::function<ProjectorNode(const ProjectorNode &)> &change);
    void setSelection(const std::function<bool(const ProjectorNode &)> &isSelected);
    WorkspaceSnapshot snapshot() const;
    void restore(const WorkspaceSnapshot &snapshot);
    void stepThroughHistory(QList<WorkspaceSnapshot> &from, QList<WorkspaceSnapshot> &to);
    QString groupOscAddressFor(const ProjectorGroup &group) const;

    void schedulePoll(int generation);
    QCoro::Task<void> pollTick(int generation);
    QCoro::Task<void> runPass(std::shared_ptr<detail::PollPass> pass);
    QCoro::Task<void> pollAllProjectors();
    QCoro::Task<void> pollProjector(ProjectorNode record, ConnectionStatus previous);
    void resumePollingAfterCancelledClose(bool closing);
    bool appClosing() const;

    QCoro::Task<void> sendToTargets(QList<ProjectorNode> targets, QString command);
    void startShutterRead(const ProjectorNode &record, std::chrono::milliseconds delay);
    void log(LogSeverity severity, LogEventType type, LogMessage message, std::optional<QString> deviceAddress = {},
        std::optional<QString> deviceName = {});
    void logDevice(LogSeverity severity, LogEventType type, LogMessage message, const ProjectorNode &node);

    Services m_services;
    ProjectorLink m_link;
    QTimer *m_pollTimer = nullptr;
    int m_pollIntervalSeconds = workspace::defaultPollIntervalSeconds;
    int m_pollGeneration = 0;
    int m_scheduledGeneration = 0;
    // The generation whose chain a closing window ended, so a cancelled close can revive it.
    std::optional<int> m_chainEndedByClosing;
    std::shared_ptr<detail::PollPass> m_runningPass;
    QList<WorkspaceSnapshot> m_undoStack;
    QList<WorkspaceSnapshot> m_redoStack;
    bool m_dragging = false;
    QList<QTimer *> m_rePollTimers;
    QList<ProjectorNode> m_nodes;
    QList<ProjectorGroup> m_groups;
    std::function<void()> m_onStateChanged;
    QSet<QString> m_marqueeBase;
};

} // namespace core
