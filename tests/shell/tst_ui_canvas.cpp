/*
 * Drives a ProjectorCanvas with mouse events, keys and card menu entries, and checks the outcome
 * in the store, in the recorded commands and in the opened URLs. Before a test, init builds a
 * workspace of four cards and a canvas whose dialogs are lambdas writing to the test object;
 * cleanup takes both down. Tests that rely on viewport geometry call show first, convert canvas
 * positions to viewport ones and hand these to Pointer. Members such as m_answer and m_gate steer
 * the lambdas while a test runs. Two tests put a canvas with dialogs of their own in place of the
 * one from init.
 */
#include "shell/ui/projector_canvas.h"
#include "tests/support/canvas_fixture.h"
#include "tests/support/image_checks.h"
#include "tests/support/message_capture.h"
#include "widgets/menu_marks.h"
#include "widgets/theme_roles.h"
#include "widgets/zoom_control.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

using namespace Qt::StringLiterals;
using shell::ProjectorCanvas;
using testing::canvasNode;

namespace {

// Pointer events straight to the viewport, with the buttons held, as the platform sends them.
void send(QWidget *target, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers modifiers = {})
{
    // The event carries a global position as well, derived from the target's place on the screen,
    // so the target should be laid out and shown before it is sent to.
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, modifiers);
    // sendEvent delivers at once, without the event queue: when it returns, the handler has run
    // and a test can compare the result on its next line.
    QApplication::sendEvent(target, &event);
}

// A mouse on one viewport. The same modifiers go with every event it sends, so a test that wants
// Ctrl to change in the middle of a gesture has to bring it in another way.
struct Pointer {
    QWidget *viewport;
    Qt::KeyboardModifiers modifiers = {};
    // The set of held buttons in a press already contains the button that goes down.
    void press(QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        send(viewport, QEvent::MouseButtonPress, at, button, button, modifiers);
    }
    // A move has no button of its own, only those held; a handler that looks at button() instead
    // of buttons() would see none.
    void move(QPointF to, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        send(viewport, QEvent::MouseMove, to, Qt::NoButton, buttons, modifiers);
    }
    // The released button is no longer among the held ones, so the set is empty here. This holds
    // as long as a gesture uses one button at a time.
    void release(QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        send(viewport, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
    }
    // Goes from start to end in equal steps, so the canvas sees intermediate moves as from a real
    // hand. A drag by (40, 0) in 4 steps moves to 10, 20, 30 and 40; the last step lands exactly
    // on the end, where the button is released. With 0 steps there would be a press and a release
    // but no move.
    void drag(QPointF from, QPointF to, int steps = 4)
    {
        press(from);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * i / steps);
        release(to);
    }
    // Press and release on the same point with no move between, which is what tells a tap from a
    // drag.
    void click(QPointF at)
    {
        press(at);
        release(at);
    }
};

// Menus are drawn with antialiased text: a looser match than for flat fills.
bool nearColour(const QImage &image, const QRect &area, const QColor &wanted)
{
    return testing::hasColourNear(image, area, wanted, 40);
}

} // namespace

// QtTest runs all these functions on one object, with init and cleanup around each function and
// each data row. Whatever a test leaves in the members must therefore be reset in init, or it
// would leak into the next test.
class TestCanvas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void clickSelection();
    void pressOnSelectedKeepsGroupUntilRelease();
    void marquee_data();
    void marquee();
    void additiveMarqueeToggles();
    void ctrlPressedElsewhereMakesTheClickAdditive();
    void dragMovesSelectionAndSnaps();
    void dragOfUnselectedCardMovesItAlone();
    void dragFollowsZoom();
    void wheelZoomKeepsPointAndStopsAtLimits();
    void zoomControlKeepsCentre();
    void middleButtonPansWithoutMarquee();
    void keysReachDispatch_data();
    void keysReachDispatch();
    void selectionAndHistoryKeys();
    void heldArrowDoesNotPileUpLensCommands();
    void failedLensCommandFreesTheArrows();
    void deleteKey();
    void menuDelete_data();
    void menuDelete();
    void newGroupFromMenuTakesSelection();
    void dialogEntriesOpenWithTheProjectorAsItIs();
    void openInBrowserOnlyForIpv4_data();
    void openInBrowserOnlyForIpv4();
    void menuShowsDeleteAndOwnGroupPlainly_data();
    void menuShowsDeleteAndOwnGroupPlainly();

private:
    void show();
    QPointF cardCentre(const QString &id) const;
    // Takes the viewport of the canvas as it is now. After m_canvas has been replaced, a Pointer
    // made earlier points to a viewport that is gone.
    Pointer pointer(Qt::KeyboardModifiers modifiers = {}) const { return { m_canvas->viewport(), modifiers }; }

    // Holds the store the canvas works on, so it is created before the canvas and dropped after
    // it.
    std::unique_ptr<testing::WorkspaceFixture> m_fixture;
    testing::RecordingUrlOpener m_opener;
    std::unique_ptr<ProjectorCanvas> m_canvas;
    // The commands in the order the canvas issued them. One that waits at the gate or fails later
    // is in here too, as it is noted before either happens.
    QStringList m_sent;
    // The texts of the delete questions asked so far, whatever the answer was.
    QStringList m_questions;
    bool m_answer = true;
    testing::Gate *m_gate = nullptr; // when set, commands wait for it
    bool m_linkFails = false; // when set, a command fails after its wait
};

// The cards stand far enough apart that a marquee or click can take some and miss others. The
// lambdas capture this and not the values, so a test can change the answer, the gate or the
// failure after the canvas exists.
void TestCanvas::init()
{
    m_fixture = std::make_unique<testing::WorkspaceFixture>();
    m_fixture->store.setProjectors({ canvasNode(u"a"_s, 100, 100), canvasNode(u"b"_s, 300, 100),
        canvasNode(u"c"_s, 100, 300), canvasNode(u"d"_s, 500, 500) });
    m_sent.clear();
    m_questions.clear();
    m_opener.opened.clear();
    m_answer = true;
    m_gate = nullptr;
    m_linkFails = false;
    shell::CanvasDialogs dialogs;
    // A coroutine that takes its command by reference: the string may be gone after a suspension,
    // so it is copied into m_sent before the first co_await. Without a gate the body runs to its
    // end inside the call, and m_sent can be compared right after the key.
    dialogs.sendToSelected = [this](const QString &command) -> QCoro::Task<void> {
        m_sent.append(command);
        if (m_gate)
            co_await qCoro(m_gate, &testing::Gate::opened);
        // Read after the wait, so the failure reaches the canvas when its command has already been
        // under way for a while.
        if (m_linkFails)
            throw std::runtime_error("link gone");
    };
    dialogs.confirmDelete = [this](const QString &, const QString &text) {
        m_questions.append(text);
        return m_answer;
    };
    m_canvas = std::make_unique<ProjectorCanvas>(m_fixture->store, m_opener, dialogs);
}

// The canvas goes first, while the store it was built on still exists.
void TestCanvas::cleanup()
{
    m_canvas.reset();
    m_fixture.reset();
}

// The size leaves all four cards in view at zoom 1 and some empty canvas at the lower right.
// QVERIFY leaves only this helper when it fails: the failure is recorded, but the calling test
// goes on.
void TestCanvas::show()
{
    m_canvas->resize(900, 700);
    m_canvas->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_canvas.get()));
}

// A card is 120 by 100 units, so a at (100, 100) has its centre at (160, 150). The result depends
// on the zoom and the scroll position of the moment: set those first, then ask. The id must be in
// the store.
QPointF TestCanvas::cardCentre(const QString &id) const
{
    const auto node = m_fixture->store.projector(id);
    return m_canvas->canvasToViewport(QPointF(node->x + 60, node->y + 50));
}

// Each step builds on the selection the one before left: a plain click replaces it, an additive
// one adds or removes a single card, a click beside the cards clears it.
void TestCanvas::clickSelection()
{
    show();
    pointer().click(cardCentre(u"a"_s));
    QCOMPARE(m_fixture->selectedIds(), QStringList { u"a"_s });
    pointer().click(cardCentre(u"b"_s));
    QCOMPARE(m_fixture->selectedIds(), QStringList { u"b"_s });
    pointer(Qt::ControlModifier).click(cardCentre(u"c"_s));
    QCOMPARE(m_fixture->selectedIds(), (QStringList { u"b"_s, u"c"_s }));
    pointer(Qt::MetaModifier).click(cardCentre(u"b"_s)); // Meta is additive too: toggles b off
    QCOMPARE(m_fixture->selectedIds(), QStringList { u"c"_s });
    pointer().click(QPointF(850, 650)); // empty canvas
    QVERIFY(m_fixture->selectedIds().isEmpty());
}

// At the press it is still open whether a tap or a drag follows, so narrowing the selection to the
// pressed card has to wait for the release.
void TestCanvas::pressOnSelectedKeepsGroupUntilRelease()
{
    show();
    m_fixture->store.selectAll();
    auto p = pointer();
    p.press(cardCentre(u"a"_s));
    QCOMPARE(m_fixture->selectedIds().size(), 4); // a drag could still move them all
    p.release(cardCentre(u"a"_s));
    QCOMPARE(m_fixture->selectedIds(), QStringList { u"a"_s });
}

// A card is taken when the box overlaps it, not only when it lies inside: c reaches from 300 to
// 400 and the box ends at 310, so 10 units are enough.
void TestCanvas::marquee_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<QStringList>("selected");
    // a (100..220 x 100..200) and c (100..220 x 300..400) lie in the box (90, 90)-(250, 310).
    QTest::newRow("top-left to bottom-right") << QPointF(90, 90) << QPointF(250, 310) << QStringList { u"a"_s, u"c"_s };
    // Drawn backwards, the box has a width of -160 and a height of -220 until it is normalized. An
    // overlap test on the raw rectangle could miss both cards.
    QTest::newRow("bottom-right to top-left") << QPointF(250, 310) << QPointF(90, 90) << QStringList { u"a"_s, u"c"_s };
    // A right edge exactly on b's left edge does not select it.
    QTest::newRow("edge only touches") << QPointF(90, 90) << QPointF(300, 150) << QStringList { u"a"_s };
}

void TestCanvas::marquee()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(QStringList, selected);
    show();
    // d lies outside every box of the data. That it is missing from the expected selections shows
    // that a plain marquee replaces the old selection and does not add to it.
    m_fixture->store.selectOnTap(u"d"_s, false);
    auto p = pointer();
    p.press(m_canvas->canvasToViewport(from));
    p.move(m_canvas->canvasToViewport((from + to) / 2));
    p.move(m_canvas->canvasToViewport(to));
    QVERIFY(m_canvas->marquee().has_value());
    // The marquee is kept in canvas units, so it compares with the positions of the data row and
    // not with the converted ones the pointer was given.
    QCOMPARE(m_canvas->marquee()->normalized(), QRectF(from, to).normalized());
    p.release(m_canvas->canvasToViewport(to));
    QVERIFY(!m_canvas->marquee());
    QCOMPARE(m_fixture->selectedIds(), selected);
}

// The box from (90, 90) to (310, 150) reaches both a and b. Each has its state flipped: a was
// selected and drops out, b comes in. A marquee that only added would leave both.
void TestCanvas::additiveMarqueeToggles()
{
    show();
    m_fixture->store.selectOnTap(u"a"_s, false);
    pointer(Qt::ControlModifier).drag(m_canvas->canvasToViewport({ 90, 90 }), m_canvas->canvasToViewport({ 310, 150 }));
    QCOMPARE(m_fixture->selectedIds(), QStringList { u"b"_s });
}

// The pointer's own events carry no modifier here, so the release by itself looks like a plain
// click that would narrow the selection to a. Only the key event, sent to a widget outside the
// canvas, can tell it otherwise.
void TestCanvas::ctrlPressedElsewhereMakesTheClickAdditive()
{
    show();
    m_fixture->store.selectOnTap(u"a"_s, false);
    m_fixture->store.selectOnTap(u"b"_s, true);
    QWidget elsewhere;
    auto p = pointer();
    p.press(cardCentre(u"a"_s));
    // The click counts on release, so a Ctrl that goes down meanwhile, wherever it is typed, counts.
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(&elsewhere, &ctrl);
    p.release(cardCentre(u"a"_s));
    QCOMPARE(m_fixture->selectedIds(), (QStringList { u"a"_s, u"b"_s })); // not narrowed to a
}

// The 6 steps are (9.5, 5.5) each, less than half a grid cell. Were every step snapped by itself,
// 109.5 would go back to 100 and the cards would never move; the snap has to work on the whole
// distance.
void TestCanvas::dragMovesSelectionAndSnaps()
{
    show();
    m_fixture->store.selectOnTap(u"a"_s, false);
    m_fixture->store.selectOnTap(u"b"_s, true);
    // Loading the projectors and selecting cards must leave no undo step. Otherwise the check at
    // the end, that a single undo empties the history, could not show that the drag was one step.
    const bool couldUndo = m_fixture->store.canUndo();
    QVERIFY(!couldUndo);
    const QPointF start = cardCentre(u"a"_s);
    pointer().drag(start, start + QPointF(57, 33), 6);
    // Moved by (57, 33), then snapped to the 20 grid: 157 -> 160, 133 -> 140; 357 -> 360.
    QCOMPARE(m_fixture->store.projector(u"a"_s)->x, 160.0);
    QCOMPARE(m_fixture->store.projector(u"a"_s)->y, 140.0);
    QCOMPARE(m_fixture->store.projector(u"b"_s)->x, 360.0);
    QCOMPARE(m_fixture->store.projector(u"c"_s)->x, 100.0); // not selected, stays
    QCOMPARE(m_fixture->selectedIds(), (QStringList { u"a"_s, u"b"_s })); // a drag is not a tap
    // The whole drag is one undo step.
    QVERIFY(m_fixture->store.canUndo());
    m_fixture->store.undo();
    QCOMPARE(m_fixture->store.projector(u"a"_s)->x, 100.0);
    QVERIFY(!m_fixture->store.canUndo());
}

// Pressing a card outside the selection makes it the selection, so a and b stay where they are. 40
// is a multiple of the grid, so snapping does not change the result.
void TestCanvas::dragOfUnselectedCardMovesItAlone()
{
    show();
    m_fixture->store.selectOnTap(u"a"_s, false);
    m_fixture->store.selectOnTap(u"b"_s, true);
    const QPointF start = cardCentre(u"c"_s);
    pointer().drag(start, start + QPointF(40, 0));
    QCOMPARE(m_fixture->selectedIds(), QStringList { u"c"_s });
    QCOMPARE(m_fixture->store.projector(u"c"_s)->x, 140.0);
    QCOMPARE(m_fixture->store.projector(u"a"_s)->x, 100.0);
}

void TestCanvas::dragFollowsZoom()
{
    show();
    // Set before cardCentre is asked, because the viewport position of the card depends on it. If
    // the drag ignored the zoom, a would end at (180, 140).
    m_canvas->setZoom(2.0);
    const QPointF start = cardCentre(u"a"_s);
    pointer().drag(start, start + QPointF(80, 40));
    // 80 px at zoom 2 is 40 units.
    QCOMPARE(m_fixture->store.projector(u"a"_s)->x, 140.0);
    QCOMPARE(m_fixture->store.projector(u"a"_s)->y, 120.0);
}

void TestCanvas::wheelZoomKeepsPointAndStopsAtLimits()
{
    show();
    // A scroll position other than zero makes sure that the conversions take the scroll bars into
    // account.
    m_canvas->horizontalScrollBar()->setValue(200);
    m_canvas->verticalScrollBar()->setValue(100);
    const QPointF at(300, 200);
    // One notch of the wheel is 120 in the angle delta. The pixel delta stays empty, as with an
    // ordinary mouse, so only the angle can be used.
    const auto wheel = [&](int amount) {
        QWheelEvent event(at, m_canvas->viewport()->mapToGlobal(at), {}, QPoint(0, amount), Qt::NoButton,
            Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_canvas->viewport(), &event);
    };
    // Taken before the zoom changes: this is the canvas point that must still lie under the
    // pointer afterwards.
    const QPointF under = m_canvas->viewportToCanvas(at);
    wheel(120); // away from the operator: zoom in
    // Compared with == because QCOMPARE is fuzzy on doubles; the zoom has to be the very value
    // 1.1.
    QVERIFY(m_canvas->zoom() == 1.1);
    // Scroll bars hold whole pixels, so the point can be off by a fraction after rounding.
    QVERIFY((m_canvas->canvasToViewport(under) - at).manhattanLength() <= 1.0);

    // Ten notches down from 1.1: the sixth reaches 0.5, and the other four must change nothing.
    QList<double> seen;
    for (int i = 0; i < 10; ++i) {
        wheel(-120);
        seen.append(m_canvas->zoom());
    }
    QCOMPARE(seen.mid(0, 6), (QList<double> { 1.0, 0.9, 0.8, 0.7, 0.6, 0.5 }));
    QCOMPARE(seen.last(), 0.5);
    QCOMPARE(m_canvas->zoomControl()->percentText(), u"50%"_s);

    // At the upper limit a further notch must leave the scroll position alone as well. A canvas
    // that still scrolled to keep the point in place would drift with every notch.
    m_canvas->setZoom(2.0);
    const int x = m_canvas->horizontalScrollBar()->value();
    wheel(120);
    QCOMPARE(m_canvas->zoom(), 2.0);
    QCOMPARE(m_canvas->horizontalScrollBar()->value(), x);

    // Without Ctrl the wheel scrolls.
    QWheelEvent plain(at, m_canvas->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // A negative delta turns the wheel towards the operator, which moves the view down and raises
    // the value of the scroll bar.
    const int y = m_canvas->verticalScrollBar()->value();
    QApplication::sendEvent(m_canvas->viewport(), &plain);
    QCOMPARE(m_canvas->zoom(), 2.0);
    QVERIFY(m_canvas->verticalScrollBar()->value() > y);
}

// The button has no pointer position to hold on to, so the middle of the viewport is the fixed
// point. The difference is measured in canvas units here, where the wheel test measures in
// viewport pixels.
void TestCanvas::zoomControlKeepsCentre()
{
    show();
    m_canvas->horizontalScrollBar()->setValue(400);
    m_canvas->verticalScrollBar()->setValue(300);
    const QPointF centre(m_canvas->viewport()->width() / 2.0, m_canvas->viewport()->height() / 2.0);
    const QPointF under = m_canvas->viewportToCanvas(centre);
    m_canvas->zoomControl()->zoomInButton()->click();
    QVERIFY(m_canvas->zoom() == 1.1);
    QVERIFY((m_canvas->viewportToCanvas(centre) - under).manhattanLength() <= 2.0);
}

void TestCanvas::middleButtonPansWithoutMarquee()
{
    show();
    m_canvas->horizontalScrollBar()->setValue(300);
    m_canvas->verticalScrollBar()->setValue(300);
    auto p = pointer();
    p.press({ 400, 400 }, Qt::MiddleButton);
    QVERIFY(m_canvas->middlePanning());
    QCOMPARE(m_canvas->viewport()->cursor().shape(), Qt::SizeAllCursor);
    p.move({ 350, 380 }, Qt::MiddleButton);
    // The content follows the hand: 50 to the left and 20 up on the viewport raise the scroll bars
    // by 50 and 20, from 300 to 350 and 320.
    QCOMPARE(m_canvas->horizontalScrollBar()->value(), 350);
    QCOMPARE(m_canvas->verticalScrollBar()->value(), 320);
    QVERIFY(!m_canvas->marquee());
    p.release({ 350, 380 }, Qt::MiddleButton);
    QVERIFY(!m_canvas->middlePanning());
    QVERIFY(m_fixture->selectedIds().isEmpty());
}

void TestCanvas::keysReachDispatch_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("command"); // empty: nothing sent
    // QtTest insists that a value has exactly the type of its column, so keys and modifiers go in
    // as int and are turned back into Qt types in the test.
    const int none = Qt::NoModifier;
    QTest::newRow("up") << int(Qt::Key_Up) << none << u"VXX:LNSI3=+00100"_s;
    QTest::newRow("down") << int(Qt::Key_Down) << none << u"VXX:LNSI3=+00101"_s;
    QTest::newRow("left") << int(Qt::Key_Left) << none << u"VXX:LNSI2=+00101"_s;
    QTest::newRow("right") << int(Qt::Key_Right) << none << u"VXX:LNSI2=+00100"_s;
    QTest::newRow("shift up") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << u"VXX:LNSI3=+00200"_s;
    QTest::newRow("shift down") << int(Qt::Key_Down) << int(Qt::ShiftModifier) << u"VXX:LNSI3=+00201"_s;
    QTest::newRow("shift left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << u"VXX:LNSI2=+00201"_s;
    QTest::newRow("shift right") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << u"VXX:LNSI2=+00200"_s;
    QTest::newRow("ctrl up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << u"VXX:LNSI3=+00000"_s;
    QTest::newRow("ctrl down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << u"VXX:LNSI3=+00001"_s;
    QTest::newRow("ctrl left") << int(Qt::Key_Left) << int(Qt::ControlModifier) << u"VXX:LNSI2=+00001"_s;
    QTest::newRow("ctrl right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << u"VXX:LNSI2=+00000"_s;
    // Qt marks the arrows of the keypad with a modifier of their own; it must not count as a
    // modifier the operator holds.
    QTest::newRow("keypad arrow") << int(Qt::Key_Up) << int(Qt::KeypadModifier) << u"VXX:LNSI3=+00100"_s;
    // Meta stands in for Ctrl in clicks and in the selection keys, but not with the arrows.
    QTest::newRow("meta up sends nothing") << int(Qt::Key_Up) << int(Qt::MetaModifier) << QString();
    QTest::newRow("ctrl shift up sends nothing")
        << int(Qt::Key_Up) << int(Qt::ControlModifier | Qt::ShiftModifier) << QString();
    QTest::newRow("I closes the shutter") << int(Qt::Key_I) << none << u"OSH:1"_s;
    QTest::newRow("O opens the shutter") << int(Qt::Key_O) << none << u"OSH:0"_s;
    QTest::newRow("shift I sends nothing") << int(Qt::Key_I) << int(Qt::ShiftModifier) << QString();
}

// No card is selected, yet the command is expected: the canvas passes it to sendToSelected without
// looking at the selection. Comparing the whole list also shows that the release of the key sends
// nothing more.
void TestCanvas::keysReachDispatch()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, command);
    show();
    QTest::keyClick(m_canvas.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_sent, command.isEmpty() ? QStringList {} : QStringList { command });
}

// Ctrl and Meta both serve for these keys, but an added Shift makes it another shortcut that the
// canvas leaves alone. The drag by 100 keeps d on the grid, so undo and redo switch between
// exactly 500 and 600.
void TestCanvas::selectionAndHistoryKeys()
{
    show();
    QTest::keyClick(m_canvas.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_fixture->selectedIds().size(), 4);
    QTest::keyClick(m_canvas.get(), Qt::Key_D, Qt::MetaModifier);
    QVERIFY(m_fixture->selectedIds().isEmpty());
    QTest::keyClick(m_canvas.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier); // not ours
    QVERIFY(m_fixture->selectedIds().isEmpty());

    const QPointF start = cardCentre(u"d"_s);
    pointer().drag(start, start + QPointF(100, 0));
    QCOMPARE(m_fixture->store.projector(u"d"_s)->x, 600.0);
    QTest::keyClick(m_canvas.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_fixture->store.projector(u"d"_s)->x, 500.0);
    QTest::keyClick(m_canvas.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(m_fixture->store.projector(u"d"_s)->x, 600.0);
}

// Keeps the first command unfinished behind the gate and presses on. While one lens command is in
// flight, further arrows are dropped.
void TestCanvas::heldArrowDoesNotPileUpLensCommands()
{
    show();
    testing::Gate gate;
    m_gate = &gate;
    QTest::keyPress(m_canvas.get(), Qt::Key_Up);
    QVERIFY(m_canvas->lensCommandInFlight());
    for (int i = 0; i < 5; ++i)
        QTest::keyPress(m_canvas.get(), Qt::Key_Up, {}, -1); // auto-repeats
    QTest::keyPress(m_canvas.get(), Qt::Key_Left); // another lens direction waits too
    QCOMPARE(m_sent, QStringList { u"VXX:LNSI3=+00100"_s });
    // Shutter keys are not lens moves and still go.
    QTest::keyClick(m_canvas.get(), Qt::Key_I);
    QCOMPARE(m_sent.size(), 2);
    // Lets both waiting commands finish, the lens move and the shutter. The canvas may learn of it
    // only through the event loop, hence the QTRY.
    gate.open();
    QTRY_VERIFY(!m_canvas->lensCommandInFlight());
    // Commands wait for the next time the gate signals, and it has done so already: with the gate
    // still set, the next one would hang.
    m_gate = nullptr;
    QTest::keyPress(m_canvas.get(), Qt::Key_Up);
    // Three and not nine: the six arrows pressed during the wait were not queued to be sent later.
    QCOMPARE(m_sent.size(), 3);
    QCOMPARE(m_sent.last(), u"VXX:LNSI3=+00100"_s);
}

// An exception from the command must not leave the canvas believing that a lens move is still
// running, or the arrows would be dead from then on.
void TestCanvas::failedLensCommandFreesTheArrows()
{
    show();
    // Set up before anything can fail, so that the warning is caught when it is written.
    testing::MessageCapture capture;
    testing::Gate gate;
    m_gate = &gate;
    m_linkFails = true;
    QTest::keyPress(m_canvas.get(), Qt::Key_Down);
    QVERIFY(m_canvas->lensCommandInFlight());
    gate.open();
    QTRY_VERIFY(!m_canvas->lensCommandInFlight());
    QCOMPARE(capture.linesStartingWith(u"Lens command"_s), QStringList { u"Lens command: link gone"_s });
    m_gate = nullptr;
    QTest::keyClick(m_canvas.get(), Qt::Key_O); // the shutter keys report their failure the same way
    QTRY_COMPARE(capture.linesStartingWith(u"Canvas command"_s), QStringList { u"Canvas command: link gone"_s });
    m_linkFails = false;
    QTest::keyPress(m_canvas.get(), Qt::Key_Down);
    // The two failed commands are in the list as well; the third entry is the arrow that works
    // again.
    QCOMPARE(m_sent, (QStringList { u"VXX:LNSI3=+00101"_s, u"OSH:0"_s, u"VXX:LNSI3=+00101"_s }));
}

// Asks first and deletes only on a yes: after the refusal all 4 projectors are still there, after
// the second try 2 are left.
void TestCanvas::deleteKey()
{
    show();
    QTest::keyClick(m_canvas.get(), Qt::Key_Delete);
    QVERIFY(m_questions.isEmpty()); // nothing selected: no dialog

    m_fixture->store.selectOnTap(u"a"_s, false);
    m_fixture->store.selectOnTap(u"b"_s, true);
    m_answer = false;
    QTest::keyClick(m_canvas.get(), Qt::Key_Delete);
    QCOMPARE(m_questions, QStringList { u"Delete the selected 2 projector(s)?"_s });
    QCOMPARE(m_fixture->store.state().size(), 4);
    m_answer = true;
    QTest::keyClick(m_canvas.get(), Qt::Key_Delete);
    QCOMPARE(m_fixture->store.state().size(), 2);
    QVERIFY(!m_fixture->store.projector(u"a"_s));
}

// The menu belongs to the card it was opened on. If that card is part of a larger selection, the
// entry acts on the whole selection; otherwise on that card alone, whatever else is selected.
void TestCanvas::menuDelete_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("remaining");
    QTest::newRow("unselected card while three others are selected") << QStringList { u"b"_s, u"c"_s,
        u"d"_s } << u"Delete \"Projector a\"?"_s << QStringList { u"b"_s, u"c"_s, u"d"_s };
    QTest::newRow("the only selected card")
        << QStringList { u"a"_s } << u"Delete \"Projector a\"?"_s << QStringList { u"b"_s, u"c"_s, u"d"_s };
    QTest::newRow("one of two selected") << QStringList { u"a"_s, u"c"_s } << u"Delete the selected 2 projector(s)?"_s
                                         << QStringList { u"b"_s, u"d"_s };
}

void TestCanvas::menuDelete()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, question);
    QFETCH(QStringList, remaining);
    show();
    // Additive taps on an empty selection, so the ids add up instead of replacing each other.
    for (const auto &id : selected)
        m_fixture->store.selectOnTap(id, true);
    // The caller owns the menu. It is never shown: triggering the action is enough to run the
    // entry.
    std::unique_ptr<QMenu> menu(m_canvas->createCardMenu(u"a"_s));
    QAction *remove = menu->findChild<QAction *>(u"deleteAction"_s);
    QVERIFY(remove);
    remove->trigger();
    QCOMPARE(m_questions, QStringList { question });
    QStringList ids;
    for (const auto &node : m_fixture->store.state())
        ids.append(node.id);
    QCOMPARE(ids, remaining);
}

// The canvas from init has no newGroup dialog, so this test builds one that first cancels and then
// delivers a group.
void TestCanvas::newGroupFromMenuTakesSelection()
{
    core::ProjectorGroup created { u"g1"_s, u"Stage"_s, 0xFF2196F3, u"/group/stage"_s };
    shell::CanvasDialogs dialogs;
    bool cancel = true;
    dialogs.newGroup = [&]() -> std::optional<core::ProjectorGroup> {
        if (cancel)
            return std::nullopt;
        // The dialog itself puts the group into the store, so the checks below are about the
        // assignment alone.
        m_fixture->store.addGroup(created);
        return created;
    };
    m_canvas = std::make_unique<ProjectorCanvas>(m_fixture->store, m_opener, dialogs);
    show();
    m_fixture->store.selectOnTap(u"a"_s, false);
    m_fixture->store.selectOnTap(u"b"_s, true);

    // Opens a new menu for each choice, as the operator would. The entry is looked up by its text,
    // because its position depends on how many groups there are.
    const auto chooseNewGroup = [&] {
        std::unique_ptr<QMenu> menu(m_canvas->createCardMenu(u"a"_s));
        QMenu *groups = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->menu())
                groups = action->menu();
        }
        QVERIFY(groups);
        const auto entries = groups->actions();
        QVERIFY(!entries.isEmpty());
        auto it = std::find_if(entries.begin(), entries.end(), [](QAction *a) { return a->text() == u"New Group…"_s; });
        QVERIFY(it != entries.end());
        (*it)->trigger();
    };
    chooseNewGroup();
    QVERIFY(!m_fixture->store.projector(u"a"_s)->groupId); // cancelled: nothing changes
    cancel = false;
    chooseNewGroup();
    // The menu was opened on a, but b is selected with it and goes into the group too; c is not
    // and stays without one.
    QCOMPARE(m_fixture->store.projector(u"a"_s)->groupId, std::optional<QString>(u"g1"_s));
    QCOMPARE(m_fixture->store.projector(u"b"_s)->groupId, std::optional<QString>(u"g1"_s));
    QVERIFY(!m_fixture->store.projector(u"c"_s)->groupId);
}

// An empty url means that nothing may be opened. Only a complete IPv4 address passes: a part above
// 255, trailing text, a path or a name is refused instead of being built into a URL.
void TestCanvas::openInBrowserOnlyForIpv4_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << u"127.0.0.5"_s << u"http://127.0.0.5/"_s;
    QTest::newRow("command text") << u"127.0.0.1 & calc"_s << QString();
    QTest::newRow("out of range") << u"127.0.0.300"_s << QString();
    QTest::newRow("host name") << u"evil.example"_s << QString();
    QTest::newRow("with path") << u"127.0.0.1/x?y"_s << QString();
}

void TestCanvas::dialogEntriesOpenWithTheProjectorAsItIs()
{
    QStringList opened;
    shell::CanvasDialogs dialogs;
    const auto record = [&opened](const QString &which) {
        // The name is captured by value, because the lambda is called long after record has
        // returned.
        return [&opened, which](const core::ProjectorNode &node) { opened << which + u' ' + node.ipAddress; };
    };
    dialogs.lightOutput = record(u"light"_s);
    dialogs.colorAdjust = record(u"colour"_s);
    dialogs.geometry = record(u"geometry"_s);
    m_canvas = std::make_unique<ProjectorCanvas>(m_fixture->store, m_opener, dialogs);
    m_fixture->store.setProjectors({ canvasNode(u"w"_s, 0, 0) });
    std::unique_ptr<QMenu> menu(m_canvas->createCardMenu(u"w"_s));
    // The address changes while the menu already exists. The entries must look the projector up
    // when they are triggered; one that kept a copy from the creation of the menu would report the
    // old address.
    m_fixture->store.updateProjectorConnection(u"w"_s, u"127.0.0.77"_s, u"admin"_s, u"secret"_s);
    for (const QString &name : { u"lightOutputAction"_s, u"colorAdjustAction"_s, u"geometryAction"_s })
        menu->findChild<QAction *>(name)->trigger();
    QCOMPARE(opened,
        (QStringList { u"light 127.0.0.77"_s, u"colour 127.0.0.77"_s, u"geometry 127.0.0.77"_s }));
}

void TestCanvas::openInBrowserOnlyForIpv4()
{
    QFETCH(QString, address);
    QFETCH(QString, url);
    auto node = canvasNode(u"w"_s, 0, 0);
    node.ipAddress = address;
    m_fixture->store.setProjectors({ node });
    std::unique_ptr<QMenu> menu(m_canvas->createCardMenu(u"w"_s));
    // Taken by position, with the text checked right after, so a change in the order of entries
    // fails here and does not trigger something else.
    QAction *open = menu->actions().at(1);
    QCOMPARE(open->text(), u"Open in Browser"_s);
    open->trigger();
    QCOMPARE(m_opener.opened, url.isEmpty() ? QList<QUrl> {} : QList<QUrl> { QUrl(url) });
}

void TestCanvas::menuShowsDeleteAndOwnGroupPlainly_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

// "Delete" reads in the error colour, text and all; under Assign to Group the projector's own
// group carries a check mark in the primary colour at the trailing end, beside its colour dot.
void TestCanvas::menuShowsDeleteAndOwnGroupPlainly()
{
    QFETCH(Qt::LayoutDirection, direction);
    // Set before the menu is created, so that it is laid out in this direction. The guard puts it
    // back even when a QVERIFY leaves the test early.
    QApplication::setLayoutDirection(direction);
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    // The projector's own group has the longest name: its mark needs room of its own.
    m_fixture->store.addGroup({ u"g1"_s, u"Stage left, upper balcony"_s, 0xFF4CAF50, u"/group/stage"_s });
    m_fixture->store.addGroup({ u"g2"_s, u"Balcony"_s, 0xFFFF9800, u"/group/balcony"_s });
    m_fixture->store.assignToGroup({ u"a"_s }, u"g1"_s);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(m_canvas.get());

    std::unique_ptr<QMenu> menu(m_canvas->createCardMenu(u"a"_s));
    // popup returns at once, where exec would wait for a choice that nobody makes.
    menu->popup(QPoint(200, 200));
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    const QImage shown = menu->grab().toImage();
    QAction *remove = menu->findChild<QAction *>(u"deleteAction"_s);
    QVERIFY(remove);
    // An entry beyond its leading icon.
    const auto textHalf = [&](QAction *action) {
        constexpr int iconColumn = 36;
        const QRect entry = menu->actionGeometry(action);
        // The icon is cut off at the side where the entry begins, so that a red icon alone cannot
        // pass for red text. An entry 200 wide keeps 36 to 200 in left to right and 0 to 164 in
        // right to left.
        return direction == Qt::LeftToRight ? entry.adjusted(iconColumn, 0, 0, 0)
                                            : entry.adjusted(0, 0, -iconColumn, 0);
    };
    QVERIFY(nearColour(shown, textHalf(remove), roles.error));
    // The counterpart: an ordinary entry shows no error colour, so the match above does not come
    // from something all entries share.
    QVERIFY(!nearColour(shown, textHalf(menu->actions().first()), roles.error));

    auto *groups = menu->findChild<widgets::CheckMarkMenu *>(u"groupMenu"_s);
    QVERIFY(groups);
    groups->popup(QPoint(300, 200));
    QVERIFY(QTest::qWaitForWindowExposed(groups));
    const QImage entries = groups->grab().toImage();
    QAction *own = groups->actions().at(0);
    // The groups are listed in the order they were added, so the second entry is the one a does
    // not belong to.
    QAction *other = groups->actions().at(1);
    QCOMPARE(own->text(), u"Stage left, upper balcony"_s);
    const QRect mark = groups->markRect(own);
    QVERIFY(!mark.isEmpty());
    QVERIFY(groups->markRect(other).isEmpty());
    const QRect ownEntry = groups->actionGeometry(own);
    // At the trailing end, clear of the name.
    if (direction == Qt::LeftToRight)
        QVERIFY(mark.center().x() > ownEntry.center().x());
    else
        QVERIFY(mark.center().x() < ownEntry.center().x());
    // Beside the name: its dot and the name, then the mark with its inset.
    constexpr int iconColumn = 36;
    const QFontMetrics metrics(groups->font());
    // If the menu did not count the mark into its width, this longest name would fill the entry
    // and the mark would be painted over its end.
    QVERIFY(ownEntry.width() >= iconColumn + metrics.horizontalAdvance(own->text()) + mark.width() + 12);
    QVERIFY(nearColour(entries, mark, roles.primary));
    // The same spot in the other entry, moved by the distance between the two rows' centres.
    // Without this check, a primary colour present in every row would pass for the mark.
    const QRect otherMark = mark.translated(0, groups->actionGeometry(other).center().y() - ownEntry.center().y());
    QVERIFY(!nearColour(entries, otherMark, roles.primary));
    groups->hide();
    menu->hide();
}

QTEST_MAIN(TestCanvas)
#include "tst_ui_canvas.moc"
