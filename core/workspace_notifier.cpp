#include "core/workspace_notifier.h"

#include "core/release_later.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace core {
namespace {

using namespace workspace;

QPointF clampedPosition(double x, double y)
{
    return { std::clamp(x, 0.0, maxX), std::clamp(y, 0.0, maxY) };
}

// std::round takes halves away from zero, as the grid wants.
double snapped(double value, double limit)
{
    return std::clamp(std::round(value / gridStep) * gridStep, 0.0, limit);
}

// The fields a project keeps, listed once: a history step holds these, and undo puts them back.
void copyStoredFields(const ProjectorNode &from, ProjectorNode &to)
{
    to.id = from.id;
    to.name = from.name;
    to.ipAddress = from.ipAddress;
    to.port = from.port;
    to.login = from.login;
    to.password = from.password;
    to.x = from.x;
    to.y = from.y;
    to.groupId = from.groupId;
}

// Everything the poll learns starts over.
ProjectorNode storedFieldsOnly(const ProjectorNode &node)
{
    ProjectorNode reset;
    copyStoredFields(node, reset);
    return reset;
}

bool hitByMarquee(const ProjectorNode &node, const QRectF &rect)
{
    // Strict overlap: a card that only touches an edge of the marquee is not covered.
    return node.x < rect.right() && node.x + cardWidth > rect.left() && node.y < rect.bottom()
        && node.y + cardHeight > rect.top();
}

} // namespace

QStringList projectorIds(const QList<ProjectorNode> &nodes)
{
    QStringList ids;
    ids.reserve(nodes.size());
    for (const ProjectorNode &node : nodes)
        ids.append(node.id);
    return ids;
}

WorkspaceNotifier::WorkspaceNotifier(QObject *parent)
    : QObject(parent)
{
}

WorkspaceNotifier::~WorkspaceNotifier() = default;

const ProjectorNode *WorkspaceNotifier::find(const QString &id) const
{
    const auto at = m_indexOf.constFind(id);
    return at == m_indexOf.cend() ? nullptr : &m_nodes.at(*at);
}

const ProjectorGroup *WorkspaceNotifier::findGroup(const QString &id) const
{
    const auto at = m_groupIndexOf.constFind(id);
    return at == m_groupIndexOf.cend() ? nullptr : &m_groups.at(*at);
}

std::optional<ProjectorNode> WorkspaceNotifier::projector(const QString &id) const
{
    if (const ProjectorNode *node = find(id))
        return *node;
    return std::nullopt;
}

void WorkspaceNotifier::indexNodes()
{
    m_indexOf.clear();
    m_indexOf.reserve(m_nodes.size());
    m_idsRepeat = false;
    for (qsizetype i = 0; i < m_nodes.size(); ++i) {
        if (m_indexOf.contains(m_nodes.at(i).id))
            m_idsRepeat = true;
        else
            m_indexOf.insert(m_nodes.at(i).id, i);
    }
}

void WorkspaceNotifier::notifyStateChanged(const QStringList &projectorIds)
{
    Q_EMIT stateChanged(projectorIds);
}

void WorkspaceNotifier::notePending()
{
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    QMetaObject::invokeMethod(this, &WorkspaceNotifier::flushChanges, Qt::QueuedConnection);
}

void WorkspaceNotifier::flushChanges()
{
    m_flushQueued = false;
    if (m_pending.isEmpty())
        return;
    const WorkspaceChange change = std::exchange(m_pending, {});
    Q_EMIT changesPublished(change);
}

// Compares by position first: moves and status reads keep the order, so most changes cost one
// pass without hashing. A list that only lost or only gained projectors, the others in their
// order, is told as the ids that went or came, so a view takes out or adds just their rows and
// cards instead of building itself anew.
void WorkspaceNotifier::noteChanges(const QList<ProjectorNode> &before, bool groupsChanged)
{
    m_pending.groupsChanged = m_pending.groupsChanged || groupsChanged;
    bool sameOrder = before.size() == m_nodes.size();
    for (qsizetype i = 0; sameOrder && i < before.size(); ++i)
        sameOrder = before.at(i).id == m_nodes.at(i).id;
    if (sameOrder) {
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before.at(i) != m_nodes.at(i))
                m_pending.projectorIds.insert(m_nodes.at(i).id);
        }
        notePending();
        return;
    }
    const bool idsRepeated = m_idsRepeat;
    indexNodes();
    if (!idsRepeated && !m_idsRepeat && !m_pending.listChanged
        && ((m_pending.insertedIds.isEmpty() && noteApart(before, m_nodes, m_pending.removedIds))
            || (m_pending.removedIds.isEmpty() && noteApart(m_nodes, before, m_pending.insertedIds)))) {
        notePending();
        return;
    }
    m_pending.listChanged = true;
    m_pending.removedIds.clear();
    m_pending.insertedIds.clear();
    QHash<QString, const ProjectorNode *> old;
    old.reserve(before.size());
    for (const ProjectorNode &node : before)
        old.insert(node.id, &node);
    for (const ProjectorNode &node : std::as_const(m_nodes)) {
        const auto *previous = old.take(node.id);
        if (!previous || *previous != node)
            m_pending.projectorIds.insert(node.id);
    }
    for (auto it = old.cbegin(); it != old.cend(); ++it)
        m_pending.projectorIds.insert(it.key());
    notePending();
}

// Whether `fewer` is `more` without some of its projectors, the others in the same order; if so,
// notes those only in `more` into `apart` and the projectors whose records differ. A removal
// compares the list before with the list now, an insertion the other way round.
bool WorkspaceNotifier::noteApart(
    const QList<ProjectorNode> &more, const QList<ProjectorNode> &fewer, QSet<QString> &apart)
{
    if (fewer.size() >= more.size())
        return false;
    QStringList only;
    QStringList changed;
    qsizetype kept = 0;
    for (const ProjectorNode &node : more) {
        if (kept < fewer.size() && fewer.at(kept).id == node.id) {
            if (fewer.at(kept) != node)
                changed.append(node.id);
            ++kept;
        } else {
            only.append(node.id);
        }
    }
    if (kept != fewer.size())
        return false;
    for (const QString &id : std::as_const(only)) {
        apart.insert(id);
        m_pending.projectorIds.insert(id);
    }
    for (const QString &id : std::as_const(changed))
        m_pending.projectorIds.insert(id);
    return true;
}

void WorkspaceNotifier::publish(QList<ProjectorNode> nodes)
{
    if (nodes == m_nodes)
        return;
    QList<ProjectorNode> before = std::exchange(m_nodes, std::move(nodes));
    noteChanges(before, false);
    Q_EMIT changed();
}

void WorkspaceNotifier::publish(QList<ProjectorNode> nodes, QList<ProjectorGroup> groups, GroupsChange change,
    const QHash<QString, qsizetype> *places)
{
    // Two venues of many groups compared text by text cost more than telling every view the
    // groups changed: an edit says whether it changed them, and only the others compare.
    const bool groupsChanged = change == GroupsChange::compare ? groups != m_groups : change == GroupsChange::changed;
    if (!groupsChanged && nodes == m_nodes)
        return;
    QList<ProjectorNode> before = std::exchange(m_nodes, std::move(nodes));
    if (groupsChanged) {
        QList<ProjectorGroup> oldGroups = std::exchange(m_groups, std::move(groups));
        QHash<QString, qsizetype> oldPlaces
            = std::exchange(m_groupIndexOf, places ? *places : groupPlaces(m_groups));
        if (oldGroups.size() >= releaseApartFrom)
            releaseAfterThisTurn(std::move(oldGroups), std::move(oldPlaces));
    }
    noteChanges(before, groupsChanged);
    Q_EMIT changed();
}

// Watchers that kept the old list keep it unchanged (the list detaches from them); only the one
// record is copied.
void WorkspaceNotifier::updateProjector(
    const QString &id, const std::function<ProjectorNode(const ProjectorNode &)> &change)
{
    bool differs = false;
    const auto write = [&](qsizetype i) {
        ProjectorNode next = change(m_nodes.at(i));
        if (next == m_nodes.at(i))
            return;
        m_nodes[i] = std::move(next);
        differs = true;
    };
    if (m_idsRepeat) {
        for (qsizetype i = 0; i < m_nodes.size(); ++i) {
            if (m_nodes.at(i).id == id)
                write(i);
        }
    } else if (const auto at = m_indexOf.constFind(id); at != m_indexOf.cend()) {
        write(*at);
    }
    if (differs)
        m_pending.projectorIds.insert(id);
    tellWritten(differs);
}

void WorkspaceNotifier::noteWritten(qsizetype at)
{
    m_pending.projectorIds.insert(m_nodes.at(at).id);
}

void WorkspaceNotifier::tellWritten(bool any)
{
    if (!any)
        return;
    notePending();
    Q_EMIT changed();
}

// In place, like every edit of some records: a selection change costs a look at each record and
// a write of those whose selection changes, not a copy and two comparisons of the whole list.
void WorkspaceNotifier::setSelection(const std::function<bool(const ProjectorNode &)> &isSelected)
{
    bool any = false;
    for (qsizetype i = 0; i < m_nodes.size(); ++i) {
        const bool selected = isSelected(m_nodes.at(i));
        if (selected == m_nodes.at(i).isSelected)
            continue;
        m_nodes[i].isSelected = selected;
        noteWritten(i);
        any = true;
    }
    tellWritten(any);
}

// --- Selection ---

void WorkspaceNotifier::selectOnTap(const QString &id, bool additive)
{
    const auto tapped = projector(id);
    if (!tapped)
        return;
    if (additive) {
        updateProjector(id, [](const ProjectorNode &n) { return n.withIsSelected(!n.isSelected); });
        return;
    }
    // A tap on a card of the selection keeps it, so the selection can be dragged as a whole.
    if (tapped->isSelected)
        return;
    setSelection([&](const ProjectorNode &n) { return n.id == id; });
}

void WorkspaceNotifier::applySelectionChange(const QString &id, bool additive)
{
    if (additive)
        return;
    setSelection([&](const ProjectorNode &n) { return n.id == id; });
}

void WorkspaceNotifier::selectAll()
{
    setSelection([](const ProjectorNode &) { return true; });
}

void WorkspaceNotifier::deselectAll()
{
    setSelection([](const ProjectorNode &) { return false; });
}

void WorkspaceNotifier::toggleSelectAll()
{
    if (m_nodes.isEmpty())
        return;
    const bool allSelected = std::all_of(m_nodes.cbegin(), m_nodes.cend(), [](const auto &n) { return n.isSelected; });
    setSelection([&](const ProjectorNode &) { return !allSelected; });
}

void WorkspaceNotifier::selectGroupOfNode(const std::optional<QString> &groupId)
{
    setSelection([&](const ProjectorNode &n) { return n.groupId == groupId; });
}

void WorkspaceNotifier::toggleGroupSelection(const std::optional<QString> &groupId, bool keepOthers)
{
    const auto isMember = [&](const ProjectorNode &n) { return n.groupId == groupId; };
    if (std::none_of(m_nodes.cbegin(), m_nodes.cend(), isMember))
        return;
    const bool allMembersSelected
        = std::all_of(m_nodes.cbegin(), m_nodes.cend(), [&](const auto &n) { return !isMember(n) || n.isSelected; });
    setSelection([&](const ProjectorNode &n) {
        if (isMember(n))
            return !allMembersSelected;
        return keepOthers && n.isSelected;
    });
}

// --- Marquee ---

void WorkspaceNotifier::beginMarquee(bool additive)
{
    m_marqueeBase.clear();
    if (additive) {
        for (const ProjectorNode &node : std::as_const(m_nodes)) {
            if (node.isSelected)
                m_marqueeBase.insert(node.id);
        }
        return;
    }
    deselectAll();
}

void WorkspaceNotifier::updateMarquee(const QRectF &rect, bool additive)
{
    const QRectF area = rect.normalized();
    setSelection([&](const ProjectorNode &n) {
        const bool hit = hitByMarquee(n, area);
        // Additive marquees toggle against the selection the gesture began with, so shrinking
        // the marquee gives back what it no longer covers.
        return additive ? m_marqueeBase.contains(n.id) != hit : hit;
    });
}

void WorkspaceNotifier::endMarquee()
{
    m_marqueeBase.clear();
}

// --- Dragging ---

// A drag's undo step holds only where the cards it moves stood, noted as it first moves each:
// starting a drag costs nothing, whatever the size of the list. Where ids repeat, an id does not
// name one card, and the step holds the whole list.
void WorkspaceNotifier::beginNodeDrag()
{
    if (m_dragging)
        return;
    m_dragging = true;
    if (m_idsRepeat) {
        pushUndoSnapshot();
        return;
    }
    WorkspaceSnapshot step;
    step.positions.emplace();
    pushStep(std::move(step));
    m_dragStepOpen = true;
}

void WorkspaceNotifier::noteDragOrigin(const ProjectorNode &node)
{
    if (!m_dragStepOpen)
        return;
    Q_ASSERT(m_undoStack.last().positions);
    QHash<QString, QPointF> &origins = *m_undoStack.last().positions;
    if (!origins.contains(node.id))
        origins.insert(node.id, QPointF(node.x, node.y));
}

// A step of a drag writes the dragged records in place, found by their ids: its cost is that of
// the cards it moves, whatever the size of the list.
void WorkspaceNotifier::moveDraggedNodes(
    const QString &id, QPointF offset, const QHash<QString, QPointF> &startPositions)
{
    const ProjectorNode *dragged = find(id);
    if (!dragged)
        return;
    const bool moveSelection = dragged->isSelected;
    bool any = false;
    const auto moveAt = [&](qsizetype i, QPointF start) {
        const ProjectorNode &node = m_nodes.at(i);
        if (moveSelection ? !node.isSelected : node.id != id)
            return;
        const QPointF position = clampedPosition(start.x() + offset.x(), start.y() + offset.y());
        if (node.x == position.x() && node.y == position.y())
            return;
        noteDragOrigin(node);
        ProjectorNode &moved = m_nodes[i];
        moved.x = position.x();
        moved.y = position.y();
        noteWritten(i);
        any = true;
    };
    if (m_idsRepeat) {
        for (qsizetype i = 0; i < m_nodes.size(); ++i) {
            if (const auto start = startPositions.constFind(m_nodes.at(i).id); start != startPositions.cend())
                moveAt(i, *start);
        }
    } else {
        for (auto start = startPositions.cbegin(); start != startPositions.cend(); ++start) {
            if (const auto at = m_indexOf.constFind(start.key()); at != m_indexOf.cend())
                moveAt(*at, start.value());
        }
    }
    tellWritten(any);
}

void WorkspaceNotifier::snapDraggedNodes(const QString &id)
{
    const ProjectorNode *dragged = find(id);
    if (!dragged)
        return;
    const bool snapSelection = dragged->isSelected;
    bool any = false;
    for (qsizetype i = 0; i < m_nodes.size(); ++i) {
        const ProjectorNode &node = m_nodes.at(i);
        if (snapSelection ? !node.isSelected : node.id != id)
            continue;
        const double x = snapped(node.x, maxX);
        const double y = snapped(node.y, maxY);
        if (x == node.x && y == node.y)
            continue;
        noteDragOrigin(node);
        ProjectorNode &moved = m_nodes[i];
        moved.x = x;
        moved.y = y;
        noteWritten(i);
        any = true;
    }
    tellWritten(any);
}

void WorkspaceNotifier::endNodeDrag()
{
    m_dragging = false;
    m_dragStepOpen = false;
}

// --- List edits ---

void WorkspaceNotifier::removeProjector(const QString &id)
{
    pushUndoSnapshot();
    QList<ProjectorNode> nodes = m_nodes;
    nodes.removeIf([&](const ProjectorNode &n) { return n.id == id; });
    publish(std::move(nodes));
    notifyStateChanged({ id });
}

void WorkspaceNotifier::deleteSelectedProjectors()
{
    pushUndoSnapshot();
    QStringList removed;
    for (const ProjectorNode &node : std::as_const(m_nodes)) {
        if (node.isSelected)
            removed.append(node.id);
    }
    QList<ProjectorNode> nodes = m_nodes;
    nodes.removeIf([](const ProjectorNode &n) { return n.isSelected; });
    publish(std::move(nodes));
    notifyStateChanged(removed);
}

void WorkspaceNotifier::updateProjectorConnection(
    const QString &id, const QString &ipAddress, const QString &login, const QString &password)
{
    pushUndoSnapshot();
    const auto edited = projector(id);
    if (!edited)
        return;
    updateProjector(id, [&](const ProjectorNode &n) {
        return n.withIpAddress(ipAddress).withLogin(login).withPassword(password).withConnectionStatus(
            ConnectionStatus::offline);
    });
    notifyStateChanged({ id });
    Q_EMIT connectionEdited(id, ipAddress, edited->port);
}

void WorkspaceNotifier::assignToGroup(const QStringList &ids, const std::optional<QString> &groupId)
{
    pushUndoSnapshot();
    QList<ProjectorNode> nodes = m_nodes;
    for (ProjectorNode &node : nodes) {
        if (ids.contains(node.id))
            node.groupId = groupId;
    }
    publish(std::move(nodes));
}

// --- Groups ---

QString WorkspaceNotifier::groupOscAddressFor(const ProjectorGroup &group) const
{
    QStringList taken;
    for (const ProjectorGroup &other : m_groups) {
        if (other.id != group.id)
            taken << other.oscAddress;
    }
    const bool clash = std::any_of(taken.cbegin(), taken.cend(),
        [&](const QString &address) { return address.compare(group.oscAddress, Qt::CaseInsensitive) == 0; });
    if (isValidGroupOscAddress(group.oscAddress) && !clash)
        return group.oscAddress;
    return uniqueGroupOscAddress(group.name, taken);
}

void WorkspaceNotifier::addGroup(const ProjectorGroup &group)
{
    pushUndoSnapshot();
    QList<ProjectorGroup> groups = m_groups;
    groups.append(group.withOscAddress(groupOscAddressFor(group)));
    publish(m_nodes, std::move(groups), GroupsChange::changed);
}

void WorkspaceNotifier::updateGroup(const ProjectorGroup &group)
{
    pushUndoSnapshot();
    QList<ProjectorGroup> groups = m_groups;
    bool changed = false;
    for (ProjectorGroup &existing : groups) {
        if (existing.id != group.id)
            continue;
        ProjectorGroup edited = group.withOscAddress(groupOscAddressFor(group));
        changed = changed || edited != existing;
        existing = std::move(edited);
    }
    publish(m_nodes, std::move(groups), changed ? GroupsChange::changed : GroupsChange::same);
}

void WorkspaceNotifier::removeGroup(const QString &groupId)
{
    pushUndoSnapshot();
    QList<ProjectorGroup> groups = m_groups;
    const qsizetype removed = groups.removeIf([&](const ProjectorGroup &g) { return g.id == groupId; });
    QList<ProjectorNode> nodes = m_nodes;
    for (ProjectorNode &node : nodes) {
        if (node.groupId == groupId)
            node.groupId.reset();
    }
    publish(std::move(nodes), std::move(groups), removed > 0 ? GroupsChange::changed : GroupsChange::same);
}

// --- History ---

WorkspaceSnapshot WorkspaceNotifier::snapshot() const
{
    WorkspaceSnapshot shot;
    shot.nodes.reserve(m_nodes.size());
    for (const ProjectorNode &node : m_nodes)
        shot.nodes.append(storedFieldsOnly(node));
    shot.groups = m_groups;
    return shot;
}

void WorkspaceNotifier::pushUndoSnapshot()
{
    pushStep(snapshot());
}

void WorkspaceNotifier::pushStep(WorkspaceSnapshot step)
{
    m_dragStepOpen = false;
    m_undoStack.append(std::move(step));
    if (m_undoStack.size() > maxUndoSteps)
        m_undoStack.removeFirst();
    m_redoStack.clear();
    Q_EMIT historyChanged();
}

void WorkspaceNotifier::undo()
{
    stepThroughHistory(m_undoStack, m_redoStack);
}

void WorkspaceNotifier::redo()
{
    stepThroughHistory(m_redoStack, m_undoStack);
}

// The present state goes onto the other stack without the undo limit, so a long redo run is
// never cut short.
void WorkspaceNotifier::stepThroughHistory(QList<WorkspaceSnapshot> &from, QList<WorkspaceSnapshot> &to)
{
    if (from.isEmpty())
        return;
    m_dragStepOpen = false;
    const WorkspaceSnapshot target = from.takeLast();
    to.append(target.positions ? positionsNow(*target.positions) : snapshot());
    Q_EMIT historyChanged();
    if (target.positions)
        restorePositions(*target.positions);
    else
        restore(target);
}

WorkspaceSnapshot WorkspaceNotifier::positionsNow(const QHash<QString, QPointF> &of) const
{
    WorkspaceSnapshot step;
    QHash<QString, QPointF> &now = step.positions.emplace();
    now.reserve(of.size());
    for (auto it = of.cbegin(); it != of.cend(); ++it) {
        if (const ProjectorNode *node = find(it.key()))
            now.insert(it.key(), QPointF(node->x, node->y));
    }
    return step;
}

// In place: the cards of the step go back where they stood, and nothing stays selected, as after
// every step of the history. The rest of each record is as the poll and the edits since left it.
void WorkspaceNotifier::restorePositions(const QHash<QString, QPointF> &positions)
{
    QStringList placed;
    bool any = false;
    for (qsizetype i = 0; i < m_nodes.size(); ++i) {
        const ProjectorNode &node = m_nodes.at(i);
        const auto stood = positions.constFind(node.id);
        const bool named = stood != positions.cend();
        const bool moves = named && (node.x != stood->x() || node.y != stood->y());
        if (named)
            placed.append(node.id);
        if (!moves && !node.isSelected)
            continue;
        ProjectorNode &written = m_nodes[i];
        if (moves) {
            written.x = stood->x();
            written.y = stood->y();
        }
        written.isSelected = false;
        noteWritten(i);
        any = true;
    }
    tellWritten(any);
    if (!placed.isEmpty())
        notifyStateChanged(placed);
}

// What the poll learned since the snapshot (name, power, shutter, connection, texts) survives;
// a projector that is no longer live comes back with reset status for the next pass to fill.
void WorkspaceNotifier::restore(const WorkspaceSnapshot &shot)
{
    QList<ProjectorNode> nodes;
    nodes.reserve(shot.nodes.size());
    for (const ProjectorNode &stored : shot.nodes) {
        const auto live = projector(stored.id);
        if (!live) {
            nodes.append(stored);
            continue;
        }
        ProjectorNode node = *live;
        // The name the projector reports is the poll's to keep.
        const QString name = node.name;
        copyStoredFields(stored, node);
        node.name = name;
        node.isSelected = false;
        nodes.append(node);
    }
    // Projectors that came back, stayed or went: every one of them may look different now.
    QStringList changed = projectorIds(nodes);
    const QSet<QString> restored(changed.cbegin(), changed.cend());
    for (const ProjectorNode &node : std::as_const(m_nodes)) {
        if (!restored.contains(node.id))
            changed.append(node.id);
    }
    publish(std::move(nodes), shot.groups, GroupsChange::compare);
    notifyStateChanged(changed);
}

void WorkspaceNotifier::setProjectors(QList<ProjectorNode> nodes)
{
    publish(std::move(nodes));
}

void WorkspaceNotifier::clearHistory()
{
    if (m_undoStack.isEmpty() && m_redoStack.isEmpty())
        return;
    m_dragStepOpen = false;
    const auto large = [](const WorkspaceSnapshot &shot) {
        return shot.groups.size() >= releaseApartFrom || shot.nodes.size() >= releaseApartFrom
            || (shot.positions && shot.positions->size() >= releaseApartFrom);
    };
    if (std::any_of(m_undoStack.cbegin(), m_undoStack.cend(), large)
        || std::any_of(m_redoStack.cbegin(), m_redoStack.cend(), large))
        releaseAfterThisTurn(std::exchange(m_undoStack, {}), std::exchange(m_redoStack, {}));
    m_undoStack.clear();
    m_redoStack.clear();
    Q_EMIT historyChanged();
}

// Groups from a file may lack an address or share one; OSC can only reach a group by an
// address of its own.
void WorkspaceNotifier::setGroups(QList<ProjectorGroup> groups)
{
    publish(m_nodes, normalizeGroupOscAddresses(groups), GroupsChange::compare);
}

// A file's groups replace those shown whole, unread: telling the views costs less than comparing.
void WorkspaceNotifier::setCheckedGroups(NormalizedGroups groups)
{
    publish(m_nodes, groups.list(), GroupsChange::changed, &groups.places());
}

} // namespace core
