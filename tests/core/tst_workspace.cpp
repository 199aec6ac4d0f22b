/*
 * Drives the workspace store through selecting, marquee, dragging, grouping, deleting, undo and
 * redo, and writes by id. Many tests load fiveProjectors into a WorkspaceHarness, call the store
 * through its arrow operator and compare the ids, positions or whole records left behind. A drag
 * runs beginNodeDrag, moveDraggedNodes, snapDraggedNodes and endNodeDrag, with the start positions
 * held by the caller. Notices are told apart: changed for group edits, stateChanged for certain
 * edits of the projectors, and changesPublished once for a turn of the event loop.
 */
#include "core/workspace_notifier.h"
#include "tests/support/workspace_harness.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using core::ConnectionStatus;
using core::PowerStatus;
using core::ProjectorGroup;
using core::ProjectorNode;
using core::ShutterStatus;
using testing::projectorNode;
using testing::WorkspaceHarness;

namespace {

// Ids of the selected projectors, in list order, joined by blanks.
QString selection(const core::WorkspaceNotifier &store)
{
    QStringList ids;
    for (const ProjectorNode &node : store.state()) {
        if (node.isSelected)
            ids << node.id;
    }
    return ids.join(u' ');
}

// Projectors a..e; a and b in group g1, c in g2, d and e ungrouped; the given ids selected.
QList<ProjectorNode> fiveProjectors(const QString &selected = {})
{
    // Skipping empty parts makes the default argument mean "none selected"; a plain split would
    // give one empty id.
    const QStringList chosen = selected.split(u' ', Qt::SkipEmptyParts);
    QList<ProjectorNode> nodes;
    const QList<std::optional<QString>> groups { u"g1"_s, u"g1"_s, u"g2"_s, std::nullopt, std::nullopt };
    for (int i = 0; i < 5; ++i) {
        // One row of cards 200 apart: a at x = 0, b at 200, up to e at 800, all at y = 0. The
        // expected positions and marquee hits below rest on this spacing.
        ProjectorNode node = projectorNode(QString(QChar(u'a' + i)), i * 200.0, 0);
        node.groupId = groups.at(i);
        node.isSelected = chosen.contains(node.id);
        nodes << node;
    }
    return nodes;
}

// With no address given, the store makes one from the name when the group is added, as
// groupAddresses shows.
ProjectorGroup group(const QString &id, const QString &name, const QString &address = {})
{
    return ProjectorGroup { id, name, 0xFF2196F3u, address };
}

// Gives text such as "a:30,40 b:200,0", in list order, so one comparison covers the cards that
// moved and those that had to stay. Numbers are printed with six significant digits.
QString positions(const core::WorkspaceNotifier &store)
{
    QStringList parts;
    for (const ProjectorNode &node : store.state())
        parts << u"%1:%2,%3"_s.arg(node.id).arg(node.x).arg(node.y);
    return parts.join(u' ');
}

} // namespace

class TestWorkspace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs each private slot as a test, and a slot ending in _data fills the table for the
    // one of the same name, which then runs once per row.
    void groupsAreFoundByIdThroughEveryChange();
    void selection_data();
    void selection();
    void marquee_data();
    void marquee();
    void additiveMarqueeShrinkGivesBack();
    void dragMovesFromStartPositionsAndClamps();
    void dragMovesSelectionOrTheCardAlone();
    void snap_data();
    void snap();
    void oneDragIsOneUndoStep();
    void undoRedoAcrossDragsAndGroupEdits();
    void undoRedoOfADragIsExact_data();
    void undoRedoOfADragIsExact();
    void dragStepHoldsNothingOfTheCardsLeftAlone();
    void undoKeepsWhatThePollLearned();
    void undoOfDeletionBringsBackResetRecord();
    void historyIsCappedAndEditClearsRedo();
    void undoAfterOpeningRestoresPreviousProject();
    void groupAddresses_data();
    void groupAddresses();
    void removeGroupUngroupsOnlyItsMembers();
    void groupEditsAreVisibleToWatchers();
    void changesOfOneTurnArriveOnce_data();
    void changesOfOneTurnArriveOnce();
    void writesByIdFollowListEdits_data();
    void writesByIdFollowListEdits();
    void stateChangedCallback_data();
    void stateChangedCallback();
};

void TestWorkspace::selection_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("expected");

    QTest::newRow("tap selects only it") << u"a b"_s << u"tap"_s << u"c"_s << false << u"c"_s;
    QTest::newRow("tap inside selection keeps it for a drag") << u"a b"_s << u"tap"_s << u"b"_s << false << u"a b"_s;
    QTest::newRow("ctrl-tap toggles on") << u"a"_s << u"tap"_s << u"c"_s << true << u"a c"_s;
    QTest::newRow("ctrl-tap toggles off") << u"a c"_s << u"tap"_s << u"a"_s << true << u"c"_s;
    QTest::newRow("tap on unknown id") << u"a"_s << u"tap"_s << u"zz"_s << false << u"a"_s;
    // The same start and card as in the tap row above, but a selection change narrows to b, where
    // a tap keeps both.
    QTest::newRow("change selects only it") << u"a b"_s << u"change"_s << u"b"_s << false << u"b"_s;
    QTest::newRow("change with ctrl does nothing") << u"a b"_s << u"change"_s << u"c"_s << true << u"a b"_s;
    // Differs from a tap, which leaves the selection alone when the id is unknown.
    QTest::newRow("change to unknown id clears") << u"a b"_s << u"change"_s << u"zz"_s << false << QString();
    QTest::newRow("toggle all from some") << u"a"_s << u"toggleAll"_s << QString() << false << u"a b c d e"_s;
    QTest::newRow("toggle all from all") << u"a b c d e"_s << u"toggleAll"_s << QString() << false << QString();
    QTest::newRow("group of node") << u"d"_s << u"groupOf"_s << u"g1"_s << false << u"a b"_s;
    QTest::newRow("group toggle selects members") << u"d"_s << u"toggleGroup"_s << u"g1"_s << false << u"a b"_s;
    QTest::newRow("group toggle with ctrl keeps others") << u"d"_s << u"toggleGroup"_s << u"g1"_s << true << u"a b d"_s;
    // A partly selected group counts as not selected, so the toggle completes it: a stays and b
    // joins.
    QTest::newRow("group toggle of a partly selected group")
        << u"a"_s << u"toggleGroup"_s << u"g1"_s << true << u"a b"_s;
    QTest::newRow("group toggle deselects a fully selected group")
        << u"a b c"_s << u"toggleGroup"_s << u"g1"_s << true << u"c"_s;
    // The empty argument stands for "no group", whose cards are d and e. Both are selected, so the
    // toggle takes them out, and without ctrl a and c go as well.
    QTest::newRow("ungrouped chip, all selected, no ctrl")
        << u"a c d e"_s << u"toggleGroup"_s << QString() << false << QString();
    QTest::newRow("ungrouped chip, all selected, ctrl")
        << u"a c d e"_s << u"toggleGroup"_s << QString() << true << u"a c"_s;
    // No card has g9, so even without ctrl, which otherwise drops the other cards, a stays
    // selected.
    QTest::newRow("group without members") << u"a"_s << u"toggleGroup"_s << u"g9"_s << false << u"a"_s;
}

void TestWorkspace::selection()
{
    QFETCH(QString, initial);
    QFETCH(QString, operation);
    QFETCH(QString, argument);
    QFETCH(bool, flag);
    QFETCH(QString, expected);

    WorkspaceHarness ws;
    ws->setProjectors(fiveProjectors(initial));
    // The table has no way to say "no group" but an empty text, so it is turned into nullopt here
    // for the two group operations.
    const std::optional<QString> groupId = argument.isEmpty() ? std::nullopt : std::optional(argument);
    if (operation == "tap"_L1)
        ws->selectOnTap(argument, flag);
    else if (operation == "change"_L1)
        ws->applySelectionChange(argument, flag);
    else if (operation == "toggleAll"_L1)
        ws->toggleSelectAll();
    else if (operation == "groupOf"_L1)
        ws->selectGroupOfNode(groupId);
    else if (operation == "toggleGroup"_L1)
        ws->toggleGroupSelection(groupId, flag);

    // The leading colons are needed: inside the class the plain name means the test slot, which
    // hides the free function.
    QCOMPARE(::selection(ws.store()), expected);
    // Selecting is not an edit: it adds no undo step and does not count as a state change.
    QVERIFY(!ws->canUndo());
    QCOMPARE(ws.stateChanges(), 0);
}

void TestWorkspace::marquee_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("additive");
    QTest::addColumn<QString>("expected");

    // Cards a..e sit at x = 0, 200, 400, 600, 800, each 120 x 100.
    QTest::newRow("covers two") << u"e"_s << QRectF(100, 50, 150, 10) << false << u"a b"_s;
    // 150 + 50 = 200 is exactly where b begins, and touching is not overlapping. a has already
    // ended at 120.
    QTest::newRow("right edge on a card's x misses it") << QString() << QRectF(150, 0, 50, 50) << false << QString();
    QTest::newRow("left edge on a card's right misses it") << QString() << QRectF(120, 0, 50, 50) << false << QString();
    QTest::newRow("bottom edge on the cards' top misses") << QString() << QRectF(0, -50, 900, 50) << false << QString();
    // Overlaps by a single unit both ways: y starts at 99 where the cards end at 100, and x ends
    // at 201 where b starts at 200.
    QTest::newRow("one unit of overlap hits") << QString() << QRectF(0, 99, 201, 10) << false << u"a b"_s;
    // The rectangle reaches from 10 to 210 and covers a and b. a was selected at the start and
    // goes off, b was not and comes on.
    QTest::newRow("additive toggles against the start") << u"a"_s << QRectF(10, 10, 200, 10) << true << u"b"_s;
    QTest::newRow("additive keeps what it does not cover") << u"e"_s << QRectF(10, 10, 200, 10) << true << u"a b e"_s;
    // A negative width and height stand for a drag to the upper left. The area is x 110 to 210 and
    // y 10 to 60, so it meets the end of a and the start of b.
    QTest::newRow("dragged up and left") << QString() << QRectF(210, 60, -100, -50) << false << u"a b"_s;
}

void TestWorkspace::marquee()
{
    QFETCH(QString, initial);
    QFETCH(QRectF, rect);
    QFETCH(bool, additive);
    QFETCH(QString, expected);

    WorkspaceHarness ws;
    ws->setProjectors(fiveProjectors(initial));
    ws->beginMarquee(additive);
    // A plain marquee clears the selection as it begins, before there is any rectangle. An
    // additive one has to keep it to toggle against.
    if (!additive)
        QCOMPARE(::selection(ws.store()), QString());
    ws->updateMarquee(rect, additive);
    ws->endMarquee();
    QCOMPARE(::selection(ws.store()), expected);
    QVERIFY(!ws->canUndo());
}

void TestWorkspace::additiveMarqueeShrinkGivesBack()
{
    WorkspaceHarness ws;
    ws->setProjectors(fiveProjectors(u"b"_s));
    ws->beginMarquee(true);
    // From 10 to 410, so a, b and c are covered. b was selected at the start and is turned off,
    // the other two come on.
    ws->updateMarquee(QRectF(10, 10, 400, 10), true);
    QCOMPARE(::selection(ws.store()), u"a c"_s);
    // Now just a is covered. b gets its old selection back and c loses the new one, which shows
    // that every update starts from the selection at the beginning and not from the last update.
    ws->updateMarquee(QRectF(10, 10, 50, 10), true);
    QCOMPARE(::selection(ws.store()), u"a b"_s);
}

void TestWorkspace::dragMovesFromStartPositionsAndClamps()
{
    WorkspaceHarness ws;
    ws->setProjectors({ projectorNode(u"a"_s, 2800, 2840), projectorNode(u"b"_s, 40, 40) });
    // The caller keeps where the cards stood, and each move gives the whole offset since then, not
    // the step since the last move.
    const QHash<QString, QPointF> start { { u"a"_s, { 2800, 2840 } } };
    ws->beginNodeDrag();
    // 2800 + 90 = 2890 is held at 2880 and 2840 + 100 = 2940 at 2900. With cards of 120 x 100,
    // both limits put the far edge of the card at 3000.
    ws->moveDraggedNodes(u"a"_s, { 90, 100 }, start);
    QCOMPARE(positions(ws.store()), u"a:2880,2900 b:40,40"_s);
    // Far past the edge and back: nothing was lost to the clamp on the way.
    ws->moveDraggedNodes(u"a"_s, { 5000, -9000 }, start);
    QCOMPARE(positions(ws.store()), u"a:2880,0 b:40,40"_s);
    // 2800 - 13 = 2787 and 2840 - 7 = 2833: counted from the start. Counting from the clamped
    // 2880,0 would give another place.
    ws->moveDraggedNodes(u"a"_s, { -13, -7 }, start);
    QCOMPARE(positions(ws.store()), u"a:2787,2833 b:40,40"_s);
    // The grid step is 20: 2787 / 20 = 139.35 goes to 139 and gives 2780, 2833 / 20 = 141.65 goes
    // to 142 and gives 2840.
    ws->snapDraggedNodes(u"a"_s);
    ws->endNodeDrag();
    QCOMPARE(positions(ws.store()), u"a:2780,2840 b:40,40"_s);
}

void TestWorkspace::dragMovesSelectionOrTheCardAlone()
{
    WorkspaceHarness ws;
    ws->setProjectors(fiveProjectors(u"a c"_s));
    // b has a start although it is not selected. It must stay put all the same while a is dragged,
    // since a belongs to the selection and b does not.
    const QHash<QString, QPointF> start { { u"a"_s, { 0, 0 } }, { u"b"_s, { 200, 0 } }, { u"c"_s, { 400, 0 } } };
    ws->beginNodeDrag();
    ws->moveDraggedNodes(u"a"_s, { 30, 40 }, start);
    QCOMPARE(positions(ws.store()), u"a:30,40 b:200,0 c:430,40 d:600,0 e:800,0"_s);
    // a goes from 30 to 40 and c from 430 to 440, both being halves of the grid that round up; y
    // is on the grid already.
    ws->snapDraggedNodes(u"a"_s);
    ws->endNodeDrag();
    QCOMPARE(positions(ws.store()), u"a:40,40 b:200,0 c:440,40 d:600,0 e:800,0"_s);

    // An unselected card moves alone, and only when its start is known.
    ws->beginNodeDrag();
    // b lands on 210,10 and stays there, as this drag ends without a snap. d has no entry in the
    // starts, so its move is ignored.
    ws->moveDraggedNodes(u"b"_s, { 10, 10 }, start);
    ws->moveDraggedNodes(u"d"_s, { 10, 10 }, start);
    ws->endNodeDrag();
    QCOMPARE(positions(ws.store()), u"a:40,40 b:210,10 c:440,40 d:600,0 e:800,0"_s);
    QCOMPARE(::selection(ws.store()), u"a c"_s);
    QCOMPARE(ws.stateChanges(), 0);
}

void TestWorkspace::snap_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("snappedX");
    QTest::addColumn<double>("snappedY");

    // 127 / 20 = 6.35 rounds to 6, which is 120.
    QTest::newRow("down") << 127.0 << 0.0 << 120.0 << 0.0;
    QTest::newRow("up") << 130.0 << 0.0 << 140.0 << 0.0;
    // 10 / 20 = 0.5 goes to 1 and 30 / 20 = 1.5 to 2. Rounding halves to the even number would
    // leave the first at 0.
    QTest::newRow("half goes away from zero") << 10.0 << 30.0 << 20.0 << 40.0;
    QTest::newRow("just below a half") << 9.99 << 29.9 << 0.0 << 20.0;
    QTest::newRow("bottom edge") << 0.0 << 2899.0 << 0.0 << 2900.0;
    // Both limits are multiples of 20 (144 and 145 steps), so a card on the edge stays there.
    QTest::newRow("right edge clamps the rounding") << 2880.0 << 2900.0 << 2880.0 << 2900.0;
    // The same row of the grid from both sides: 143.75 goes up to 144 and 144.25 goes down to it.
    QTest::newRow("near the right edge") << 2875.0 << 2885.0 << 2880.0 << 2880.0;
}

void TestWorkspace::snap()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, snappedX);
    QFETCH(double, snappedY);

    WorkspaceHarness ws;
    ws->setProjectors({ projectorNode(u"a"_s, 0, 0) });
    ws->beginNodeDrag();
    // The card starts at 0,0, so the offset is also the position to be snapped.
    ws->moveDraggedNodes(u"a"_s, { x, y }, { { u"a"_s, { 0, 0 } } });
    ws->snapDraggedNodes(u"a"_s);
    ws->endNodeDrag();
    QCOMPARE(ws->state().constFirst().x, snappedX);
    QCOMPARE(ws->state().constFirst().y, snappedY);
}

void TestWorkspace::oneDragIsOneUndoStep()
{
    WorkspaceHarness ws;
    ws->setProjectors({ projectorNode(u"a"_s, 0, 0) });
    // Made after the list is loaded, so that loading cannot add to the count.
    QSignalSpy history(&ws.store(), &core::WorkspaceNotifier::historyChanged);
    ws->beginNodeDrag();
    for (int step = 1; step <= 20; ++step) {
        // Begun again before each of the 20 moves. A repeated begin within a running drag must not
        // open another undo step, or one undo would go back by 10 units only.
        ws->beginNodeDrag();
        ws->moveDraggedNodes(u"a"_s, { step * 10.0, 0 }, { { u"a"_s, { 0, 0 } } });
    }
    ws->snapDraggedNodes(u"a"_s);
    ws->endNodeDrag();
    // The whole gesture, snap included, tells of the history once.
    QCOMPARE(history.count(), 1);
    ws->undo();
    QCOMPARE(positions(ws.store()), u"a:0,0"_s);
    QVERIFY(!ws->canUndo());
}

void TestWorkspace::undoRedoAcrossDragsAndGroupEdits()
{
    WorkspaceHarness ws;
    ws->setProjectors(fiveProjectors(u"a"_s));
    // The first entry is the list as loaded, with a selected. Each record() then adds what the
    // edit before it left, so the two lists hold six states for five edits.
    QList<QList<ProjectorNode>> nodesAt { ws->state() };
    QList<QList<ProjectorGroup>> groupsAt { ws->groups() };
    const auto record = [&] {
        // Undo and redo leave nothing selected; compare against that.
        QList<ProjectorNode> nodes = ws->state();
        for (ProjectorNode &node : nodes)
            node.isSelected = false;
        nodesAt << nodes;
        groupsAt << ws->groups();
    };

    ws->addGroup(group(u"g1"_s, u"Stage"_s));
    record();
    ws->beginNodeDrag();
    ws->moveDraggedNodes(u"a"_s, { 100, 60 }, { { u"a"_s, { 0, 0 } } });
    // 100,60 lies on the grid, so the snap leaves the card there.
    ws->snapDraggedNodes(u"a"_s);
    ws->endNodeDrag();
    record();
    // g1 now has four members, a and b from the start and d and e from here. Undoing the removal
    // of the group has to bring back all four.
    ws->assignToGroup({ u"d"_s, u"e"_s }, u"g1"_s);
    record();
    ws->updateGroup(group(u"g1"_s, u"Front"_s, u"/group/front"_s));
    record();
    ws->removeGroup(u"g1"_s);
    record();

    // The last entry is the state the store is in now, so the first undo must lead to the one
    // before it: from index 4 down to 0.
    for (int step = nodesAt.size() - 2; step >= 0; --step) {
        ws->undo();
        // The state at index 0 was taken with a selected, while undo leaves nothing selected, so
        // just its groups can be compared.
        if (step > 0)
            QCOMPARE(ws->state(), nodesAt.at(step));
        QCOMPARE(ws->groups(), groupsAt.at(step));
    }
    // Five undos have used up the history, so each edit above made exactly one step.
    QVERIFY(!ws->canUndo());
    QVERIFY(ws->canRedo());
    for (int step = 1; step < nodesAt.size(); ++step) {
        ws->redo();
        QCOMPARE(ws->state(), nodesAt.at(step));
        QCOMPARE(ws->groups(), groupsAt.at(step));
    }
    QVERIFY(!ws->canRedo());
}

void TestWorkspace::undoRedoOfADragIsExact_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("meanwhile");

    QTest::newRow("the selection, one card clamped at the edge") << u"a"_s << QString();
    QTest::newRow("an unselected card alone") << u"b"_s << QString();
    QTest::newRow("the poll writes during the drag") << u"a"_s << u"poll"_s;
    QTest::newRow("a removal and a card selected during the drag") << u"a"_s << u"remove"_s;
    QTest::newRow("an id twice, each in its own place") << u"d"_s << u"twice"_s;
    // Nothing is moved, yet the snap alone takes c from 2850,2870 to 2860,2880. That change has to
    // be undone like any other.
    QTest::newRow("never moved, snapped off the grid") << u"a"_s << u"still"_s;
}

// Every step of the history undone brings back the list as it was before the drag (nothing
// selected, what the poll learned kept); every step redone, the list as the drag left it.
void TestWorkspace::undoRedoOfADragIsExact()
{
    QFETCH(QString, pressed);
    QFETCH(QString, meanwhile);
    QList<ProjectorNode> nodes = fiveProjectors(u"a c"_s);
    // With the first offset of 33,47 c would reach 2883,2917 and is held at 2880,2900. Undo cannot
    // subtract the offset from there; it has to know the old place.
    nodes[2].x = 2850; // the drag takes c past the right edge
    nodes[2].y = 2870;
    if (meanwhile == "remove"_L1)
        nodes[3].x = 610; // off the grid
    if (meanwhile == "twice"_L1) {
        ProjectorNode again = nodes.at(3);
        // Two records with id d, one at 600 and one at 500, not selected.
        again.x = 500;
        nodes << again;
    }
    WorkspaceHarness ws;
    ws->setProjectors(nodes);
    // Holds one place per id, so for the row with an id twice the later record's 500 replaces 600.
    // The history cannot rely on these starts to put each back.
    QHash<QString, QPointF> starts;
    for (const ProjectorNode &node : ws->state()) {
        // The pressed card goes alone unless it is selected, in which case the whole selection
        // goes with it.
        if (node.id == pressed || (node.isSelected && ws->find(pressed)->isSelected))
            starts.insert(node.id, { node.x, node.y });
    }

    ws->beginNodeDrag();
    if (meanwhile != "still"_L1) {
        ws->moveDraggedNodes(pressed, { 33, 47 }, starts);
        if (meanwhile == "poll"_L1) {
            ws->updateProjector(u"a"_s, [](const ProjectorNode &n) {
                return n.withName(u"PT-RZ120"_s).withPowerStatus(PowerStatus::on);
            });
            // The expected list gets the same values, because undoing the drag must not take back
            // what the poll wrote.
            nodes[0] = nodes.at(0).withName(u"PT-RZ120"_s).withPowerStatus(PowerStatus::on);
        } else if (meanwhile == "remove"_L1) {
            // Its own step; then a card off the grid joins the selection, for the snap alone.
            ws->removeProjector(u"e"_s);
            // d has no start, so the moves pass it by. The snap works on the selection and takes
            // it from 610 to 620, a change the drag's step must cover too.
            ws->selectOnTap(u"d"_s, true);
        }
        // Counted from the starts again: the cards end 141,113 away from them, not the sum of both
        // moves.
        ws->moveDraggedNodes(pressed, { 141, 113 }, starts);
    }
    ws->snapDraggedNodes(pressed);
    ws->endNodeDrag();
    // Taken with the selection cleared, since undo and redo leave nothing selected.
    QList<ProjectorNode> moved = ws->state();
    for (ProjectorNode &node : moved)
        node.isSelected = false;
    for (ProjectorNode &node : nodes)
        node.isSelected = false;

    int steps = 0;
    // Counted and not assumed, as the removal during the drag adds a step of its own.
    while (ws->canUndo()) {
        ws->undo();
        ++steps;
    }
    // Compares whole records, so a name lost, a wrong order or a card left off its place fails
    // here.
    QCOMPARE(ws->state(), nodes);
    for (; steps > 0; --steps)
        ws->redo();
    QCOMPARE(ws->state(), moved);
    QVERIFY(!ws->canRedo());
}

// Starting a drag copies nothing of the list: the history keeps where the dragged cards stood,
// and no part of any other record.
void TestWorkspace::dragStepHoldsNothingOfTheCardsLeftAlone()
{
    QList<ProjectorNode> nodes = fiveProjectors(u"a"_s);
    for (ProjectorNode &node : nodes) {
        // Texts of their own, not shared with the test's literals.
        node.name = u"Projector "_s + node.id;
        node.ipAddress = u"192.168.0."_s + QString::number(node.x / 100 + 1);
    }
    WorkspaceHarness ws;
    ws->setProjectors(nodes);
    // Lets go of the test's own copies. While they lived, every text would be shared and the
    // checks below would fail whatever the store did.
    nodes.clear();
    ws->beginNodeDrag();
    ws->moveDraggedNodes(u"a"_s, { 20, 20 }, { { u"a"_s, { 0, 0 } } });
    ws->endNodeDrag();
    for (const ProjectorNode &node : ws->state()) {
        // isDetached is true when nobody else shares the text's data. A copy of the list in the
        // history would hold a second reference to each name and address.
        QVERIFY2(node.name.isDetached(), qPrintable(node.id));
        QVERIFY2(node.ipAddress.isDetached(), qPrintable(node.id));
    }
    ws->undo();
    QCOMPARE(positions(ws.store()), u"a:0,0 b:200,0 c:400,0 d:600,0 e:800,0"_s);
}

void TestWorkspace::undoKeepsWhatThePollLearned()
{
    WorkspaceHarness ws;
    ws->setProjectors({ projectorNode(u"a"_s, 0, 0) });
    ws->beginNodeDrag();
    ws->moveDraggedNodes(u"a"_s, { 200, 100 }, { { u"a"_s, { 0, 0 } } });
    ws->endNodeDrag();

    // The poll fills the record while the move stands.
    ProjectorNode polled = ws->state().constFirst();
    polled.name = u"PT-RZ120"_s;
    polled.powerStatus = PowerStatus::on;
    polled.shutterStatus = ShutterStatus::open;
    polled.connectionStatus = ConnectionStatus::connected;
    polled.runtime = u"1234H"_s;
    polled.isSelected = true;
    // Replacing the list leaves the history alone, so the drag can still be undone.
    ws->setProjectors({ polled });

    ws->undo();
    ProjectorNode expected = polled;
    // Just the position goes back and the selection is cleared. Name, power, shutter, connection
    // and runtime stay as polled.
    expected.x = 0;
    expected.y = 0;
    expected.isSelected = false;
    QCOMPARE(ws->state().constFirst(), expected);
}

void TestWorkspace::undoOfDeletionBringsBackResetRecord()
{
    WorkspaceHarness ws;
    ProjectorNode live = projectorNode(u"a"_s, 40, 60);
    // Two sorts of values are set: group and login, which belong to the projector's setup, and the
    // connection, power and error readings, which were true only at that moment.
    live.groupId = u"g1"_s;
    live.login = u"admin"_s;
    live.connectionStatus = ConnectionStatus::connected;
    live.powerStatus = PowerStatus::on;
    live.errors = u"NO ERRORS"_s;
    live.isSelected = true;
    ws->setProjectors({ live, projectorNode(u"b"_s) });
    ws->deleteSelectedProjectors();
    QCOMPARE(ws->state().size(), 1);

    ws->undo();
    // Built afresh, so its readings are the defaults. The record returns with place, group and
    // login, but the old readings and the selection do not come back with it.
    ProjectorNode expected = projectorNode(u"a"_s, 40, 60);
    expected.groupId = u"g1"_s;
    expected.login = u"admin"_s;
    QCOMPARE(ws->state().size(), 2);
    // Comparing with the first record also checks that a returns in front of b.
    QCOMPARE(ws->state().constFirst(), expected);
}

void TestWorkspace::historyIsCappedAndEditClearsRedo()
{
    WorkspaceHarness ws;
    ws->setProjectors({ projectorNode(u"a"_s) });
    // One edit more than the history holds. The oldest step falls out, so 50 undos lead back to
    // group "1" and not to the ungrouped card.
    for (int edit = 1; edit <= 51; ++edit)
        ws->assignToGroup({ u"a"_s }, QString::number(edit));
    int undos = 0;
    while (ws->canUndo()) {
        ws->undo();
        ++undos;
    }
    QCOMPARE(undos, 50);
    // The first edit can no longer be undone.
    QCOMPARE(ws->state().constFirst().groupId, std::optional(u"1"_s));

    // Redoes one of the 50 undone steps, which leaves 49 to redo. A new edit must then drop them
    // all.
    ws->redo();
    QVERIFY(ws->canRedo());
    ws->assignToGroup({ u"a"_s }, u"x"_s);
    QVERIFY(!ws->canRedo());
    // With nothing to redo the call must change nothing, so the group stays "x".
    ws->redo();
    QCOMPARE(ws->state().constFirst().groupId, std::optional(u"x"_s));

    // Redo pushes onto the undo side without the cap.
    WorkspaceHarness full;
    full->setProjectors({ projectorNode(u"a"_s) });
    for (int edit = 1; edit <= 50; ++edit)
        full->assignToGroup({ u"a"_s }, QString::number(edit));
    // From "50" back to "49", forward to "50" and back again, with the history full: the last undo
    // has to end at "49".
    full->undo();
    full->redo();
    full->undo();
    QCOMPARE(full->state().constFirst().groupId, std::optional(u"49"_s));
}

void TestWorkspace::undoAfterOpeningRestoresPreviousProject()
{
    WorkspaceHarness ws;
    ws->setProjectors({ projectorNode(u"old1"_s), projectorNode(u"old2"_s) });
    ws->addGroup(group(u"g"_s, u"Old"_s));
    // The last step in the history. It is taken while the old project is open, with old1 and old2
    // in the list.
    ws->removeProjector(u"old2"_s);

    // Opening another project adds no step and does not clear the history, so the undo below meets
    // the removal made before it.
    ws->setProjectors({ projectorNode(u"new"_s) });
    ws->setGroups({});
    ws->undo();
    QStringList ids;
    for (const ProjectorNode &node : ws->state())
        ids << node.id;
    // The undo puts back the whole earlier list and does not merge old2 into the new one. The
    // group that setGroups had cleared comes back with it.
    QCOMPARE(ids, QStringList({ u"old1"_s, u"old2"_s }));
    QCOMPARE(ws->groups().size(), 1);
}

void TestWorkspace::groupAddresses_data()
{
    QTest::addColumn<QString>("givenAddress");
    QTest::addColumn<QString>("expected");

    // Another group already holds "/group/stage".
    QTest::newRow("own valid address kept") << u"/group/front"_s << u"/group/front"_s;
    // Addresses are compared without regard to case, so this one clashes with "/group/stage". The
    // replacement is made from the name: "Front Left" becomes "front-left".
    QTest::newRow("taken in another case") << u"/GROUP/Stage"_s << u"/group/front-left"_s;
    QTest::newRow("empty") << QString() << u"/group/front-left"_s;
    QTest::newRow("invalid") << u"/group/-x"_s << u"/group/front-left"_s;
}

void TestWorkspace::groupAddresses()
{
    QFETCH(QString, givenAddress);
    QFETCH(QString, expected);

    WorkspaceHarness ws;
    ws->addGroup(group(u"g1"_s, u"Stage"_s, u"/group/stage"_s));
    ws->addGroup(group(u"g2"_s, u"Front Left"_s, givenAddress));
    QCOMPARE(ws->groups().at(1).oscAddress, expected);

    // An update may keep its own address: it is not taken by itself.
    ws->updateGroup(group(u"g1"_s, u"Stage Renamed"_s, u"/group/stage"_s));
    QCOMPARE(ws->groups().at(0).name, u"Stage Renamed"_s);
    QCOMPARE(ws->groups().at(0).oscAddress, u"/group/stage"_s);
}

void TestWorkspace::removeGroupUngroupsOnlyItsMembers()
{
    WorkspaceHarness ws;
    ws->setProjectors(fiveProjectors());
    // Each group is given a valid address of its own, so none has to be made up.
    ws->setGroups({ group(u"g1"_s, u"One"_s, u"/group/one"_s), group(u"g2"_s, u"Two"_s, u"/group/two"_s) });
    ws->removeGroup(u"g1"_s);
    QList<std::optional<QString>> groupIds;
    for (const ProjectorNode &node : ws->state())
        groupIds << node.groupId;
    // In list order: a and b lose g1, c keeps g2, and d and e had no group before.
    const QList<std::optional<QString>> expected { std::nullopt, std::nullopt, u"g2"_s, std::nullopt, std::nullopt };
    QCOMPARE(groupIds, expected);
    QCOMPARE(ws->groups().size(), 1);
    QCOMPARE(ws->groups().constFirst().id, u"g2"_s);
    // Taking cards out of a group changes their records, yet it does not count as a state change.
    QCOMPARE(ws.stateChanges(), 0);
}

void TestWorkspace::groupEditsAreVisibleToWatchers()
{
    WorkspaceHarness ws;
    ws->setProjectors(fiveProjectors());
    // Connected after the projectors are loaded, so it counts the group edits alone. No events are
    // run before the count: changed is sent within each call.
    QSignalSpy changed(&ws.store(), &core::WorkspaceNotifier::changed);
    ws->addGroup(group(u"g9"_s, u"Nine"_s));
    ws->updateGroup(group(u"g9"_s, u"Ninth"_s));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(ws.stateChanges(), 0);
}

void TestWorkspace::changesOfOneTurnArriveOnce_data()
{
    // listChanged marks a change of the list that is not told as plain removals or insertions;
    // removed and inserted name those that are. The ids hold every card that was touched,
    // including the ones gone or new.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("listChanged");
    QTest::addColumn<bool>("groupsChanged");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("inserted");

    // a and c start selected.
    QTest::newRow("status reads") << u"reads"_s << QStringList { u"b"_s, u"d"_s } << false << false << QStringList {} << QStringList {};
    // a and c are selected already, so just the cards whose flag turns are named.
    QTest::newRow("select all") << u"selectAll"_s << QStringList { u"b"_s, u"d"_s, u"e"_s } << false << false
                                << QStringList {} << QStringList {};
    QTest::newRow("remove") << u"remove"_s << QStringList { u"c"_s } << false << false << QStringList { u"c"_s } << QStringList {};
    QTest::newRow("delete the selection") << u"deleteSelected"_s << QStringList { u"a"_s, u"c"_s } << false << false
                                          << QStringList { u"a"_s, u"c"_s } << QStringList {};
    QTest::newRow("redo of a removal") << u"redoRemove"_s << QStringList { u"c"_s } << false << false
                                       << QStringList { u"c"_s } << QStringList {};
    // c comes back, and a is named because undo cleared its selection.
    QTest::newRow("undo of a removal") << u"undoRemove"_s << QStringList { u"a"_s, u"c"_s } << false << false
                                       << QStringList {} << QStringList { u"c"_s };
    QTest::newRow("one added at the end") << u"append"_s << QStringList { u"f"_s } << false << false
                                          << QStringList {} << QStringList { u"f"_s };
    // b leaves and f arrives in the same turn. The two together are told as a changed list, with
    // both ids named and the other two sets empty.
    QTest::newRow("one added, another gone") << u"replaceOne"_s << QStringList { u"b"_s, u"f"_s } << true << false
                                             << QStringList {} << QStringList {};
    // c is in the list before and after the turn, so it is neither removed nor inserted. Still,
    // the list was changed on the way, and both a and c have lost their selection.
    QTest::newRow("remove and undo in one turn")
        << u"removeUndo"_s << QStringList { u"a"_s, u"c"_s } << true << false << QStringList {} << QStringList {};
    // c loses its group, so the card is named along with the change of groups.
    QTest::newRow("remove group") << u"removeGroup"_s << QStringList { u"c"_s } << false << true << QStringList {} << QStringList {};
    QTest::newRow("rename group") << u"renameGroup"_s << QStringList {} << false << true << QStringList {} << QStringList {};
    QTest::newRow("a group edit that changes nothing") << u"sameGroup"_s << QStringList {} << false << false
                                                       << QStringList {} << QStringList {};
    // Setting the groups as a whole is told even when they are equal, unlike the edit of one group
    // above.
    QTest::newRow("a file's groups, equal to those shown") << u"fileGroups"_s << QStringList {} << false << true
                                                           << QStringList {} << QStringList {};
    QTest::newRow("read then remove") << u"readRemove"_s << QStringList { u"a"_s, u"c"_s } << false << false
                                      << QStringList { u"c"_s } << QStringList {};
    QTest::newRow("nothing differs") << u"same"_s << QStringList {} << false << false << QStringList {} << QStringList {};
    QTest::newRow("drag of the selection") << u"drag"_s << QStringList { u"a"_s, u"c"_s } << false << false
                                           << QStringList {} << QStringList {};
    QTest::newRow("drag of one card") << u"dragOne"_s << QStringList { u"b"_s } << false << false << QStringList {} << QStringList {};
    QTest::newRow("snap at the end of a drag") << u"dragSnap"_s << QStringList { u"a"_s, u"c"_s } << false << false
                                               << QStringList {} << QStringList {};
}

// A poll pass writes one record per answer; listeners hear of a turn's writes once, by id.
void TestWorkspace::changesOfOneTurnArriveOnce()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, ids);
    QFETCH(bool, listChanged);
    QFETCH(bool, groupsChanged);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, inserted);

    WorkspaceHarness ws;
    ws->setProjectors(fiveProjectors(u"a c"_s));
    ws->setGroups({ group(u"g1"_s, u"One"_s), group(u"g2"_s, u"Two"_s) });
    QList<core::WorkspaceChange> told;
    QObject::connect(&ws.store(), &core::WorkspaceNotifier::changesPublished,
        [&told](const core::WorkspaceChange &change) { told << change; });
    // Lets the loading above be told in a turn of its own, then forgets it. Otherwise it would be
    // merged into the change under test.
    QCoreApplication::processEvents();
    told.clear();

    const auto turnOn = [&](const QString &id) {
        ws->updateProjector(id, [](const ProjectorNode &n) { return n.withPowerStatus(PowerStatus::on); });
    };
    if (operation == "reads"_L1) {
        turnOn(u"b"_s);
        turnOn(u"d"_s);
        turnOn(u"b"_s); // no difference the second time
        ws->updateProjector(u"d"_s, [](const ProjectorNode &n) { return n.withSignal(u"HD"_s); });
    } else if (operation == "selectAll"_L1) {
        ws->selectAll();
    } else if (operation == "remove"_L1) {
        ws->removeProjector(u"c"_s);
    } else if (operation == "deleteSelected"_L1) {
        ws->deleteSelectedProjectors();
    } else if (operation == "redoRemove"_L1 || operation == "undoRemove"_L1) {
        ws->removeProjector(u"c"_s);
        if (operation == "redoRemove"_L1) {
            ws->undo();
            // The undo has to be told before the redo, or both would fall into one turn and cancel
            // out as in "removeUndo".
            QCoreApplication::processEvents();
            told.clear();
            ws->redo();
        } else {
            QCoreApplication::processEvents();
            told.clear();
            ws->undo();
        }
    } else if (operation == "append"_L1 || operation == "replaceOne"_L1) {
        QList<ProjectorNode> nodes = ws->state();
        // Index 1 is b, which leaves just as f is added at the end.
        if (operation == "replaceOne"_L1)
            nodes.removeAt(1);
        ws->setProjectors(nodes << projectorNode(u"f"_s, 0, 300));
    } else if (operation == "removeUndo"_L1) {
        ws->removeProjector(u"c"_s);
        ws->undo();
    } else if (operation == "removeGroup"_L1) {
        ws->removeGroup(u"g2"_s);
    } else if (operation == "renameGroup"_L1) {
        ws->updateGroup(ws->findGroup(u"g2"_s)->withName(u"Balcony"_s));
    } else if (operation == "sameGroup"_L1) {
        ws->updateGroup(*ws->findGroup(u"g2"_s));
    } else if (operation == "fileGroups"_L1) {
        ws->setCheckedGroups(core::normalizedGroups({ group(u"g1"_s, u"One"_s), group(u"g2"_s, u"Two"_s) }));
    } else if (operation == "readRemove"_L1) {
        turnOn(u"a"_s);
        ws->removeProjector(u"c"_s);
    } else if (operation.startsWith("drag"_L1)) {
        const QString pressed = operation == "dragOne"_L1 ? u"b"_s : u"a"_s;
        QHash<QString, QPointF> starts;
        for (const ProjectorNode &node : ws->state()) {
            if (node.id == pressed || (node.isSelected && ws->find(pressed)->isSelected))
                starts.insert(node.id, { node.x, node.y });
        }
        ws->beginNodeDrag();
        ws->moveDraggedNodes(pressed, { 33, 47 }, starts);
        // Replaces the first move and does not add to it: the cards end 41,13 from their starts.
        ws->moveDraggedNodes(pressed, { 41, 13 }, starts);
        if (operation == "dragSnap"_L1) {
            // The moves were told in a turn of their own; the snap alone in this one.
            QCoreApplication::processEvents();
            told.clear();
            ws->snapDraggedNodes(pressed);
        }
        ws->endNodeDrag();
        // Snapped, 41 / 20 = 2.05 gives 40 and 13 / 20 = 0.65 gives 20. The offset is the same for
        // a and c, because their starts, 0 and 400, lie on the grid.
        const QPointF moved = operation == "dragSnap"_L1 ? QPointF(40, 20) : QPointF(41, 13);
        for (auto start = starts.cbegin(); start != starts.cend(); ++start) {
            QCOMPARE(ws->find(start.key())->x, start->x() + moved.x());
            QCOMPARE(ws->find(start.key())->y, start->y() + moved.y());
        }
    } else {
        ws->setProjectors(ws->state());
        // No card has this id, so the write must do nothing, just as loading an equal list does.
        turnOn(u"zz"_s);
    }
    QVERIFY(told.isEmpty()); // nothing before the turn ends
    QCoreApplication::processEvents();
    // A second round, so that a further notice queued during the first would be counted too.
    QCoreApplication::processEvents();

    // When nothing differs, there must be no notice at all, not an empty one.
    if (ids.isEmpty() && !listChanged && !groupsChanged) {
        QVERIFY(told.isEmpty());
        return;
    }
    QCOMPARE(told.size(), 1);
    // Compared as sets: the order is left open, and b, written twice in "reads", is named once.
    QCOMPARE(told.constFirst().projectorIds, QSet<QString>(ids.cbegin(), ids.cend()));
    QCOMPARE(told.constFirst().listChanged, listChanged);
    QCOMPARE(told.constFirst().groupsChanged, groupsChanged);
    QCOMPARE(told.constFirst().removedIds, QSet<QString>(removed.cbegin(), removed.cend()));
    QCOMPARE(told.constFirst().insertedIds, QSet<QString>(inserted.cbegin(), inserted.cend()));
}

void TestWorkspace::writesByIdFollowListEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("gone"); // an id no longer in the list
    QTest::newRow("remove") << u"remove"_s << u"b"_s;
    QTest::newRow("delete selected") << u"deleteSelected"_s << u"a"_s;
    // Nothing is gone after the undo: b is back, and a write to it has to find the new record.
    QTest::newRow("undo of a removal") << u"undo"_s << QString();
    QTest::newRow("reversed order") << u"reverse"_s << QString();
    QTest::newRow("an id twice") << u"twice"_s << QString();
}

// After any edit of the list, a write by id lands on that id's record (every one of them, should
// an id come twice) and nowhere else.
void TestWorkspace::writesByIdFollowListEdits()
{
    QFETCH(QString, edit);
    QFETCH(QString, gone);
    WorkspaceHarness ws;
    ws->setProjectors(fiveProjectors(u"a c"_s));
    if (edit == "remove"_L1) {
        ws->removeProjector(u"b"_s);
    } else if (edit == "deleteSelected"_L1) {
        ws->deleteSelectedProjectors();
    } else if (edit == "undo"_L1) {
        ws->removeProjector(u"b"_s);
        ws->undo();
    } else if (edit == "reverse"_L1) {
        QList<ProjectorNode> reversed(ws->state().crbegin(), ws->state().crend());
        ws->setProjectors(reversed);
    } else {
        // Appends a second d, so the ids are a b c d e d.
        ws->setProjectors(QList(ws->state()) << ws->state().at(3));
    }
    if (!gone.isEmpty())
        QVERIFY(!ws->find(gone));

    // A copy, because the loop below writes to the store's own list. It also keeps the order to
    // compare with at the end.
    const QList<ProjectorNode> before = ws->state();
    for (const ProjectorNode &target : before) {
        ws->updateProjector(target.id, [](const ProjectorNode &n) { return n.withSignal(n.id + u" read"_s); });
        QVERIFY(ws->find(target.id));
        // find and projector are two ways to the same record and must both show the write at once.
        QCOMPARE(ws->find(target.id)->signal, target.id + u" read"_s);
        QCOMPARE(ws->projector(target.id)->signal, target.id + u" read"_s);
    }
    QCOMPARE(ws->state().size(), before.size());
    // Each record must carry its own id in the text. A write that landed one place off, as with
    // positions kept from before the edit, would show here.
    for (qsizetype i = 0; i < before.size(); ++i) {
        QCOMPARE(ws->state().at(i).id, before.at(i).id);
        QCOMPARE(ws->state().at(i).signal, before.at(i).id + u" read"_s);
    }
    if (!gone.isEmpty()) {
        // A write to an id that has left the list must not reach the card that took its place.
        ws->updateProjector(gone, [](const ProjectorNode &n) { return n.withSignal(u"ghost"_s); });
        QVERIFY(std::none_of(
            ws->state().cbegin(), ws->state().cend(), [](const auto &n) { return n.signal == "ghost"_L1; }));
    }
}

void TestWorkspace::stateChangedCallback_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("calls");
    // The projectors the one change names.
    QTest::addColumn<QStringList>("ids");

    const QStringList all { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s };
    QTest::newRow("remove") << u"remove"_s << 1 << QStringList { u"b"_s };
    QTest::newRow("delete selected") << u"deleteSelected"_s << 1 << QStringList { u"a"_s, u"c"_s };
    // Undo and redo name every card of the list, whichever of them the step had changed.
    QTest::newRow("undo") << u"undo"_s << 1 << all;
    QTest::newRow("redo") << u"redo"_s << 1 << all;
    // The restored list, then what it no longer holds.
    QTest::newRow("redo of a deletion") << u"redoDelete"_s << 1
                                        << QStringList { u"b"_s, u"d"_s, u"e"_s, u"a"_s, u"c"_s };
    QTest::newRow("connection edit") << u"connection"_s << 1 << QStringList { u"d"_s };
    // This row and the ones after it expect no call: selection, places and group edits are not
    // told by stateChanged.
    QTest::newRow("select all") << u"selectAll"_s << 0 << QStringList {};
    QTest::newRow("drag") << u"drag"_s << 0 << QStringList {};
    QTest::newRow("assign to group") << u"assign"_s << 0 << QStringList {};
    QTest::newRow("add group") << u"addGroup"_s << 0 << QStringList {};
}

void TestWorkspace::stateChangedCallback()
{
    QFETCH(QString, operation);
    QFETCH(int, calls);
    QFETCH(QStringList, ids);

    WorkspaceHarness ws;
    ws->setProjectors(fiveProjectors(u"a c"_s));
    // Assigning and undoing leaves one step waiting, which the "redo" row takes up.
    ws->assignToGroup({ u"e"_s }, u"g1"_s);
    ws->undo();
    // The undo cleared the selection, so a and c are selected again: a plain tap for a alone, then
    // one with ctrl to add c.
    ws->selectOnTap(u"a"_s, false);
    ws->selectOnTap(u"c"_s, true);
    // The undo above counted as a state change, so the counter starts over before the operation
    // under test.
    ws.resetCounts();
    QSignalSpy changes(&ws.store(), &core::WorkspaceNotifier::stateChanged);

    if (operation == "remove"_L1) {
        ws->removeProjector(u"b"_s);
    } else if (operation == "deleteSelected"_L1) {
        ws->deleteSelectedProjectors();
    } else if (operation == "undo"_L1) {
        // Assigning to a group does not count by itself, so the one call expected here comes from
        // the undo.
        ws->assignToGroup({ u"e"_s }, u"g2"_s);
        ws->undo();
    } else if (operation == "redo"_L1) {
        ws->redo();
    } else if (operation == "redoDelete"_L1) {
        ws->deleteSelectedProjectors();
        ws->undo();
        // The deletion and its undo each count. Both the spy and the harness counter are emptied,
        // so the redo stands alone.
        changes.clear();
        ws.resetCounts();
        ws->redo();
    } else if (operation == "connection"_L1) {
        ws->updateProjectorConnection(u"d"_s, u"127.0.0.9"_s, u"admin"_s, u"secret"_s);
    } else if (operation == "selectAll"_L1) {
        ws->selectAll();
    } else if (operation == "drag"_L1) {
        ws->beginNodeDrag();
        ws->moveDraggedNodes(u"a"_s, { 30, 30 }, { { u"a"_s, { 0, 0 } } });
        ws->snapDraggedNodes(u"a"_s);
        ws->endNodeDrag();
    } else if (operation == "assign"_L1) {
        ws->assignToGroup({ u"a"_s }, u"g1"_s);
    } else if (operation == "addGroup"_L1) {
        ws->addGroup(group(u"g3"_s, u"Three"_s));
    }
    // The harness counter and the signal are two separate tallies and have to agree.
    QCOMPARE(ws.stateChanges(), calls);
    QCOMPARE(changes.size(), calls);
    // Guarded because constFirst must not be called on an empty list. The ids are compared as a
    // list here, so their order counts.
    if (calls > 0)
        QCOMPARE(changes.constFirst().constFirst().toStringList(), ids);
}

// The canvas finds each card's group by id: the look-up follows every way the groups change.
void TestWorkspace::groupsAreFoundByIdThroughEveryChange()
{
    core::WorkspaceNotifier store;
    store.setGroups({ group(u"g1"_s, u"Stage"_s), group(u"g2"_s, u"Hall"_s) });
    QCOMPARE(store.findGroup(u"g2"_s)->name, u"Hall"_s);
    QVERIFY(!store.findGroup(u"g3"_s));

    // withName is called on the group as found, so the id and address go back unchanged with the
    // new name.
    store.updateGroup(store.findGroup(u"g1"_s)->withName(u"Stage left"_s));
    QCOMPARE(store.findGroup(u"g1"_s)->name, u"Stage left"_s);
    store.addGroup(group(u"g3"_s, u"Foyer"_s));
    QCOMPARE(store.findGroup(u"g3"_s)->name, u"Foyer"_s);
    // Removing the first group shifts g2 from place 1 to 0, so a look-up that still held the old
    // places would miss it.
    store.removeGroup(u"g1"_s);
    QVERIFY(!store.findGroup(u"g1"_s));
    QCOMPARE(store.findGroup(u"g2"_s)->name, u"Hall"_s);
    store.undo();
    // The group comes back with its later name, as it was just before the removal and not as first
    // set.
    QCOMPARE(store.findGroup(u"g1"_s)->name, u"Stage left"_s);
    // Replaces all groups at once, so g2 must no longer be found. g9 was given no address and gets
    // one from its name.
    store.setCheckedGroups(core::normalizedGroups({ group(u"g9"_s, u"Balcony"_s) }));
    QCOMPARE(store.findGroup(u"g9"_s)->oscAddress, u"/group/balcony"_s);
    QVERIFY(!store.findGroup(u"g2"_s));
}

// The tests that wait for a turn of the event loop need the QCoreApplication this sets up; no GUI
// is needed.
QTEST_GUILESS_MAIN(TestWorkspace)
#include "tst_workspace.moc"
