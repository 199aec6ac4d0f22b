#pragma once

#include "core/projector_group.h"
#include "core/projector_node.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace core {

namespace workspace {

// Canvas units: a card covers cardWidth x cardHeight from its top-left corner.
inline constexpr double cardWidth = 120;
inline constexpr double cardHeight = 100;
// The card's name line, in canvas units from its top-left corner: what a card placed over
// another must leave in sight. The card draws the name inside it in every language.
inline constexpr double cardNameInset = 8; // from the left and right edges
inline constexpr double cardNameTop = 48;
inline constexpr double cardNameBottom = 80;
inline constexpr double maxX = 2880;
inline constexpr double maxY = 2900;
inline constexpr double gridStep = 20;
inline constexpr qsizetype maxUndoSteps = 50;

} // namespace workspace

// One step of the undo history: the stored fields of every projector (run-time state reset)
// and the groups; or, for a drag, only where the cards it moved stood, by id.
struct WorkspaceSnapshot {
    QList<ProjectorNode> nodes;
    QList<ProjectorGroup> groups;
    // A drag's step: nodes and groups stay empty, and undo puts these cards back where they stood.
    std::optional<QHash<QString, QPointF>> positions;
};

// What changed in one turn of the event loop.
struct WorkspaceChange {
    // Projectors whose record changed, came or went.
    QSet<QString> projectorIds;
    // Projectors that went while the others kept their order (among projectorIds too): a view
    // takes out what it shows of them. Told only when listChanged is not.
    QSet<QString> removedIds;
    // Projectors that came while the others kept their order (among projectorIds too): a view
    // adds what it shows of them. Told only when listChanged is not, and never beside removedIds.
    QSet<QString> insertedIds;
    // Projectors came or went among other changes of the list order.
    bool listChanged = false;
    bool groupsChanged = false;

    bool isEmpty() const { return projectorIds.isEmpty() && !listChanged && !groupsChanged; }
};

// The ids in list order.
QStringList projectorIds(const QList<ProjectorNode> &nodes);

// The projector workspace: projectors in display and poll order, their groups, the undo
// history and the canvas gestures. What is learnt from the projectors themselves comes in
// through updateProjector, from the ProjectorService.
class WorkspaceNotifier : public QObject {
    Q_OBJECT
public:
    explicit WorkspaceNotifier(QObject *parent = nullptr);
    ~WorkspaceNotifier() override;

    const QList<ProjectorNode> &state() const { return m_nodes; }
    const QList<ProjectorGroup> &groups() const { return m_groups; }
    std::optional<ProjectorNode> projector(const QString &id) const;
    // The live record, without a copy; null when there is none. Valid until the next change.
    const ProjectorNode *find(const QString &id) const;
    // The group with this id, without a copy; null when there is none. Valid until the next change.
    const ProjectorGroup *findGroup(const QString &id) const;
    bool canUndo() const { return !m_undoStack.isEmpty(); }
    bool canRedo() const { return !m_redoStack.isEmpty(); }

    // Visits the changed projectors still in the list (every one when the list changed), so a
    // listener pays for what changed, not for the whole list.
    template <typename Visit>
    void forEachChanged(const WorkspaceChange &change, Visit &&visit) const
    {
        if (change.listChanged) {
            for (const ProjectorNode &node : m_nodes)
                visit(node);
            return;
        }
        for (const QString &id : change.projectorIds) {
            if (const ProjectorNode *node = find(id))
                visit(*node);
        }
    }

    // Delivers the changes gathered so far now instead of at the next turn of the event loop.
    void flushChanges();

    // Tells stateChanged's listeners (the OSC status push among them) that these projectors'
    // state changed.
    void notifyStateChanged(const QStringList &projectorIds);

    // Every write goes by id into the live list, so an answer that arrives late changes only
    // the fields it concerns and keeps the operator's edits made meanwhile.
    void updateProjector(const QString &id, const std::function<ProjectorNode(const ProjectorNode &)> &change);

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
    // The same for groups already checked (a project read on a worker thread).
    void setCheckedGroups(NormalizedGroups groups);

Q_SIGNALS:
    // The projector list or the group list was replaced.
    void changed();
    // Every change made in one turn of the event loop, told once when that turn ends: views
    // listen here, so a poll pass costs what it changes.
    void changesPublished(const core::WorkspaceChange &change);
    // canUndo or canRedo may have changed.
    void historyChanged();
    // The state of these projectors changed: a status read, a command's effect, a removal (the
    // removed ids), a connection edit, an import, an undo or redo. The list is empty when a poll
    // pass ends, whose changes were each told as they came. Selection, moves and group edits
    // are not state changes.
    void stateChanged(const QStringList &projectorIds);
    // A projector's address or credentials were edited; whoever talks to the projectors
    // should try the new connection now.
    void connectionEdited(const QString &id, const QString &ipAddress, int port);

private:
    void noteChanges(const QList<ProjectorNode> &before, bool groupsChanged);
    bool noteApart(const QList<ProjectorNode> &more, const QList<ProjectorNode> &fewer, QSet<QString> &apart);
    void indexNodes();
    void notePending();
    void publish(QList<ProjectorNode> nodes);
    // Whether new groups differ from those shown: known to the edit that made them, or to find out.
    enum class GroupsChange { same, changed, compare };
    // `places`, when given, is where each id sits in `groups`.
    void publish(QList<ProjectorNode> nodes, QList<ProjectorGroup> groups, GroupsChange change,
        const QHash<QString, qsizetype> *places = nullptr);
    void setSelection(const std::function<bool(const ProjectorNode &)> &isSelected);
    // A record written in place: its id goes to the changes of this turn.
    void noteWritten(qsizetype at);
    // Tells of the records written in place, when there were any.
    void tellWritten(bool any);
    WorkspaceSnapshot snapshot() const;
    // Onto the undo stack, within its limit; the redo stack is forgotten.
    void pushStep(WorkspaceSnapshot step);
    void restore(const WorkspaceSnapshot &snapshot);
    // Where the cards a drag's step names stand now, for the step that goes the other way.
    WorkspaceSnapshot positionsNow(const QHash<QString, QPointF> &of) const;
    void restorePositions(const QHash<QString, QPointF> &positions);
    // Keeps where a card stood before the drag first writes it, in the drag's own step.
    void noteDragOrigin(const ProjectorNode &node);
    void stepThroughHistory(QList<WorkspaceSnapshot> &from, QList<WorkspaceSnapshot> &to);
    QString groupOscAddressFor(const ProjectorGroup &group) const;

    QList<WorkspaceSnapshot> m_undoStack;
    QList<WorkspaceSnapshot> m_redoStack;
    bool m_dragging = false;
    // The drag in progress writes where its cards stood into the last step of the undo stack;
    // any other step pushed or taken closes it.
    bool m_dragStepOpen = false;
    QList<ProjectorNode> m_nodes;
    // Where each id sits in m_nodes (the first place, should an id ever come twice).
    QHash<QString, qsizetype> m_indexOf;
    bool m_idsRepeat = false;
    QList<ProjectorGroup> m_groups;
    // Where each group id sits in m_groups (the last place, should an id ever come twice).
    QHash<QString, qsizetype> m_groupIndexOf;
    QSet<QString> m_marqueeBase;
    WorkspaceChange m_pending;
    bool m_flushQueued = false;
};

} // namespace core
