/*
 * Shows the projectors as cards on a surface that scrolls and zooms, and turns mouse, wheel and
 * key input into calls on m_store. Changes come back through changesPublished to apply, which
 * updates m_cards and repaints just the places touched. Painting draws a few outdated cards itself
 * and leaves the others to drawSome, which works through m_drawQueue in timer turns. Three
 * coordinate systems meet here: canvas units, content pixels (canvas times m_zoom) and viewport
 * pixels (content minus the scroll offset). The queue's order depends on the view, so a scroll,
 * resize or zoom has to clear it.
 */
#include "shell/ui/projector_canvas.h"

#include "core/ntcontrol_commands.h"
#include "core/workspace_notifier.h"
#include "l10n/app_localizations.h"
#include "shell/ui/canvas_sender.h"
#include "widgets/icons.h"
#include "widgets/zoom_control.h"
#include "widgets/zoom_math.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

constexpr int zoomControlMargin = 16;
constexpr qreal gridOpacity = 0.45;
constexpr qreal marqueeFillOpacity = 0.2;

constexpr Qt::KeyboardModifiers additiveModifiers = Qt::ControlModifier | Qt::MetaModifier;

bool isCtrlOrMetaKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Meta;
}

} // namespace

// Any key other than Up, Down or Left counts as right, so callers must pass an arrow. bindingFor
// does so, with speeds 0 to 2.
QString lensShiftCommand(Qt::Key arrow, int speed)
{
    using namespace core::ntcontrol;
    const bool vertical = arrow == Qt::Key_Up || arrow == Qt::Key_Down;
    const LensDirection direction = arrow == Qt::Key_Up ? LensDirection::up
        : arrow == Qt::Key_Down                         ? LensDirection::down
        : arrow == Qt::Key_Left                         ? LensDirection::left
                                                        : LensDirection::right;
    return lensCommand(vertical ? LensItem::shiftVertical : LensItem::shiftHorizontal, LensSpeed(speed), direction);
}

// dialogs is read for m_sender and then moved into m_cardMenu. Members are initialised in the
// order the class declares them, so m_sender must stay declared ahead of m_cardMenu.
ProjectorCanvas::ProjectorCanvas(
    core::WorkspaceNotifier &store, platform::UrlOpener &urlOpener, CanvasDialogs dialogs, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_store(store)
    , m_sender(new CanvasSender(dialogs.sendToSelected, this))
    , m_cardMenu(new CanvasCardMenu(store, urlOpener, std::move(dialogs), this))
    , m_zoomControl(new widgets::ZoomControl(this))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // Qt no longer clears the background before a paint, so paintViewport must cover each exposed
    // pixel. The grid does that, since its tile is filled with the surface colour first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(int(gridSpacing));
    verticalScrollBar()->setSingleStep(int(gridSpacing));
    m_colors = CardColors::fromRoles(widgets::ThemeRoles::of(this));

    // An interval of 0 fires once the loop has handled its waiting events. Being single shot, the
    // timer must be started again for each further turn, which queueDrawing does.
    m_drawTimer.setSingleShot(true);
    m_drawTimer.setInterval(0);
    connect(&m_drawTimer, &QTimer::timeout, this, &ProjectorCanvas::drawSome);
    connect(m_zoomControl, &widgets::ZoomControl::changed, this, [this](double value) { setZoom(value); });
    connect(&m_store, &core::WorkspaceNotifier::changesPublished, this, &ProjectorCanvas::apply);

    // Ctrl or Meta held anywhere in the application makes selection additive and turns the
    // wheel into zoom; a key released while the window was in the background must not stick.
    m_ctrlHeld = QGuiApplication::queryKeyboardModifiers() & additiveModifiers;
    m_keysAnywhere = platform::subscribeAppEvents({ QEvent::KeyPress, QEvent::KeyRelease }, [this](QObject *, QEvent *event) {
        keySeen(*static_cast<const QKeyEvent *>(event));
        return false;
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_ctrlHeld)
            setCtrlHeld(false);
    });

    // changesPublished reports what happens from now on; nodes the store already holds get their
    // cards here.
    rebuild();
    updateScrollRanges();
}

ProjectorCanvas::~ProjectorCanvas() = default;

std::optional<QRectF> ProjectorCanvas::marquee() const
{
    if (!m_marqueeStart || !m_marqueeEnd)
        return std::nullopt;
    // Normalised because the drag may run up or left: from (300, 200) to (100, 50) gives a
    // rectangle at (100, 50), 200 wide and 150 high.
    return QRectF(*m_marqueeStart, *m_marqueeEnd).normalized();
}

QPointF ProjectorCanvas::contentPos(const QPointF &viewportPos) const
{
    return viewportPos + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPointF ProjectorCanvas::viewportToCanvas(const QPointF &viewportPos) const
{
    // With zoom 2 and a scroll offset of 100, viewport x 50 is content x 150 and canvas x 75.
    // canvasToViewport goes back the same way: 75 * 2 - 100 = 50.
    return contentPos(viewportPos) / m_zoom;
}

QPointF ProjectorCanvas::canvasToViewport(const QPointF &canvasPos) const
{
    return canvasPos * m_zoom - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QSizeF ProjectorCanvas::contentSize() const
{
    const QSize visible = viewport()->size();
    // Never smaller than the viewport, so when the zoomed surface fits into the view the scroll
    // range becomes 0 instead of negative.
    return { qMax(surfaceSize * m_zoom, qreal(visible.width())), qMax(surfaceSize * m_zoom, qreal(visible.height())) };
}

// focal is in content pixels, scroll offset included, as wheelEvent passes it. Without one, the
// point in the middle of the view is held in place.
void ProjectorCanvas::setZoom(double value, std::optional<QPointF> focal)
{
    const double next = widgets::clampZoom(value);
    if (next == m_zoom)
        return;
    QScrollBar *bars[] = { horizontalScrollBar(), verticalScrollBar() };
    const QSize visible = viewport()->size();
    const qreal centre[] = { visible.width() / 2.0, visible.height() / 2.0 };
    qreal offsets[2];
    // The new offsets are worked out from the old zoom and the old bar values, so this has to come
    // before m_zoom and the ranges change.
    for (int axis = 0; axis < 2; ++axis) {
        const qreal offset = bars[axis]->value();
        const qreal f = focal ? (axis == 0 ? focal->x() : focal->y()) : offset + centre[axis];
        offsets[axis] = widgets::offsetKeepingFocal(next, m_zoom, f, offset);
    }
    m_zoom = next;
    // The ranges go first: setValue clamps to the current range, and when zooming in the old,
    // shorter one would cut off the new offset.
    updateScrollRanges();
    // The scroll bars clamp the offsets into the new content extent.
    for (int axis = 0; axis < 2; ++axis)
        bars[axis]->setValue(int(std::lround(offsets[axis])));
    // Should the control report this value back through changed, setZoom finds it equal to m_zoom
    // and stops there.
    m_zoomControl->setZoom(m_zoom);
    // scrollContentsBy clears the order as well, but it runs when a bar's value changes, and a
    // zoom can leave both values as they were.
    forgetDrawingOrder();
    rebuild();
}

void ProjectorCanvas::updateScrollRanges()
{
    const QSizeF content = contentSize();
    const QSize visible = viewport()->size();
    // Rounded up so that the last fraction of a pixel can be reached: content 4000.2 wide in a
    // view of 800 gives a maximum of 3201.
    horizontalScrollBar()->setRange(0, qMax(0, int(std::ceil(content.width())) - visible.width()));
    verticalScrollBar()->setRange(0, qMax(0, int(std::ceil(content.height())) - visible.height()));
    horizontalScrollBar()->setPageStep(visible.width());
    verticalScrollBar()->setPageStep(visible.height());
}

void ProjectorCanvas::placeZoomControl()
{
    m_zoomControl->adjustSize();
    m_zoomControl->move(zoomControlMargin, height() - zoomControlMargin - m_zoomControl->height());
    // The control is a child of the canvas, beside the viewport, and must lie above it to be seen
    // and clicked.
    m_zoomControl->raise();
}

std::optional<core::ProjectorGroup> ProjectorCanvas::groupOf(const core::ProjectorNode &node) const
{
    if (!node.groupId)
        return std::nullopt;
    // A group id the store does not know is treated like no group at all.
    if (const core::ProjectorGroup *group = m_store.findGroup(*node.groupId))
        return *group;
    return std::nullopt;
}

void ProjectorCanvas::rebuild()
{
    const QList<core::ProjectorNode> &nodes = m_store.state();
    // Cards are updated in place and keep their cached image: a card only redraws when
    // what it shows changed, so a drag of many cards costs no drawing of cards.
    for (const auto &node : nodes) {
        // The lookup creates a card for a node that has none yet, so this loop covers new and
        // existing nodes alike.
        m_cards[node.id].setInputs(node, groupOf(node), m_zoom);
    }
    // By now each node has a card, so a difference in size means cards are left over from removed
    // nodes. With 4 nodes and 5 cards the set of live ids is built and one card goes; with equal
    // sizes that work is saved.
    if (m_cards.size() != nodes.size()) {
        QSet<QString> live;
        for (const auto &node : nodes)
            live.insert(node.id);
        m_cards.removeIf([&live](const auto &entry) { return !live.contains(entry.key()); });
    }
    viewport()->update();
}

// Only the changed cards are brought up to date, and only where they were and are is painted:
// a few boxes each, more than that as the one rectangle around them all, since every box added
// to the widget's dirty region costs a region union and a drag of hundreds of cards would
// spend its whole step on those.
void ProjectorCanvas::apply(const core::WorkspaceChange &change)
{
    if (change.listChanged || change.groupsChanged) {
        rebuild();
        return;
    }
    constexpr qsizetype separateBoxes = 4;
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect visible = viewport()->rect();
    QVarLengthArray<QRect, separateBoxes> boxes;
    QRect around;
    const auto repaint = [&](const QRectF &box) {
        const QRectF onScreen(box.topLeft() * m_zoom - scroll, box.size() * m_zoom);
        // The extra pixel on each side covers the rounding of card positions in paintViewport.
        // Boxes outside the viewport come out empty and cost no repaint.
        const QRect dirty = onScreen.toAlignedRect().adjusted(-1, -1, 1, 1) & visible;
        if (dirty.isEmpty())
            return;
        around |= dirty;
        // A fifth box is still stored, as the sign that there are too many; later ones just widen
        // around. With six boxes the list stops at five and the end of apply updates the single
        // rectangle.
        if (boxes.size() <= separateBoxes)
            boxes.append(dirty);
    };
    for (const QString &id : change.removedIds) {
        const auto card = m_cards.find(id);
        // An id the store still holds was removed and is back again. Its card stays and is brought
        // up to date with the changed nodes below.
        if (card == m_cards.end() || m_store.find(id))
            continue;
        // The box has to be read before the card is erased.
        repaint(card->paintedBox());
        m_cards.erase(card);
    }
    for (const QString &id : change.insertedIds) {
        const core::ProjectorNode *node = m_store.find(id);
        if (!node || m_cards.contains(id))
            continue;
        ProjectorCard &card = m_cards[id];
        card.setInputs(*node, groupOf(*node), m_zoom);
        repaint(card.paintedBox());
        // The order of the current round was taken without this card, so a new round must start
        // for it to get its place.
        forgetDrawingOrder();
    }
    bool unknown = false;
    m_store.forEachChanged(change, [&](const core::ProjectorNode &node) {
        const auto card = m_cards.find(node.id);
        // A changed node without a card means m_cards is out of step with the store. rebuild then
        // brings in each node and repaints the whole viewport, so the boxes gathered so far are
        // not needed.
        if (card == m_cards.end()) {
            unknown = true;
            return;
        }
        // Taken before setInputs moves the card. Both the old and the new place are repainted, or
        // a dragged card would leave a trail.
        const QRectF was = card->paintedBox();
        if (card->setInputs(node, groupOf(node), m_zoom)) {
            repaint(was);
            repaint(card->paintedBox());
        }
    });
    if (unknown) {
        rebuild();
        return;
    }
    if (boxes.size() > separateBoxes) {
        viewport()->update(around);
        return;
    }
    for (const QRect &box : boxes)
        viewport()->update(box);
}

// Returns one grid cell with a line along its top and left edges; repeated side by side the cells
// form the grid. The tile is kept until the line colour or the zoomed spacing changes.
const QPixmap &ProjectorCanvas::gridTile()
{
    const QColor color = widgets::withOpacity(widgets::ThemeRoles::of(this).line, gridOpacity);
    const qreal spacing = gridSpacing * m_zoom;
    if (m_gridTile.isNull() || color != m_gridTileColor || spacing != m_gridTileSpacing) {
        const qreal ratio = devicePixelRatioF();
        // The tile is measured in device pixels: a spacing of 30 at a ratio of 1.5 gives 45. The
        // minimum of 1 keeps the pixmap from being null at a tiny spacing.
        const int side = qMax(1, int(std::lround(spacing * ratio)));
        m_gridTile = QPixmap(side, side);
        m_gridTile.fill(m_colors.surface);
        QPainter painter(&m_gridTile);
        painter.fillRect(QRectF(0, 0, side, qMax(1.0, ratio)), color);
        painter.fillRect(QRectF(0, 0, qMax(1.0, ratio), side), color);
        painter.end();
        // Set after the painting, so that the fills above work in plain device pixels and are not
        // scaled a second time.
        m_gridTile.setDevicePixelRatio(ratio);
        m_gridTileColor = color;
        m_gridTileSpacing = spacing;
    }
    return m_gridTile;
}

// The result is in content pixels: the scroll offset is not taken off yet. Callers compare it with
// rectangles moved by the offset, or subtract the offset themselves.
QRectF ProjectorCanvas::onScreen(const ProjectorCard &card) const
{
    const QRectF area = card.paintedBox();
    return { area.topLeft() * m_zoom, area.size() * m_zoom };
}

void ProjectorCanvas::paintViewport(QPainter &painter, const QRect &exposed)
{
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const qreal spacing = gridSpacing * m_zoom;
    // Starts the tile at the right phase, so that the grid lines stay fixed to the content. With
    // spacing 30, exposed left 10 and scroll 65, the offset is 75 mod 30 = 15, and the next line
    // falls at viewport x 25, which is content x 90.
    const QPointF tileOffset(
        std::fmod(exposed.left() + scroll.x(), spacing), std::fmod(exposed.top() + scroll.y(), spacing));
    painter.drawTiledPixmap(QRectF(exposed), gridTile(), tileOffset);

    const QFont baseFont = font();
    const qreal ratio = devicePixelRatioF();
    const QRectF visible = QRectF(exposed).translated(scroll);
    const QRectF inView = QRectF(viewport()->rect()).translated(scroll);
    int drawn = 0;
    int left = 0;
    // Drawn in the store's order, so later nodes lie on top. cardAt searches the same list
    // backwards and has to be changed together with this.
    for (const auto &node : m_store.state()) {
        auto it = m_cards.find(node.id);
        if (it == m_cards.end())
            continue;
        const QRectF box = onScreen(*it);
        const bool stale = it->needsDrawing(m_colors, baseFont, ratio);
        if (!box.intersects(visible)) {
            // An outdated card in view but outside the exposed part is counted, not drawn, so that
            // a small repaint still keeps the drawing going for the rest.
            left += stale && box.intersects(inView) ? 1 : 0;
            continue;
        }
        const QPointF at = box.topLeft() - scroll;
        if (stale) {
            // A paint draws a few cards, for the few that change at a time; more, and while the
            // drawing is spread over turns, those turns draw them.
            if (m_drawTimer.isActive() || drawn >= m_drawBudget.leastCards) {
                ++left;
                const QPixmap &standIn = it->standIn(m_colors, ratio);
                if (standIn.size() == ProjectorCard::deviceSize(m_zoom, ratio))
                    painter.drawPixmap(QPoint(int(std::lround(at.x())), int(std::lround(at.y()))), standIn);
                else
                    painter.drawPixmap(QRectF(at, box.size()), standIn, QRectF(QPointF(), QSizeF(standIn.size())));
                continue;
            }
            ++drawn;
        }
        painter.drawPixmap(
            QPoint(int(std::lround(at.x())), int(std::lround(at.y()))), it->image(m_colors, baseFont, ratio));
    }
    m_cardsLeftToDraw = left;
    if (left > 0)
        queueDrawing();

    // Painted last, so the selection rectangle lies over the cards.
    if (const auto rect = marquee()) {
        const QRectF onScreen(rect->topLeft() * m_zoom - scroll, rect->size() * m_zoom);
        painter.setPen(QPen(m_colors.primary, 1));
        painter.setBrush(widgets::withOpacity(m_colors.primary, marqueeFillOpacity));
        painter.drawRect(onScreen);
    }
}

// On a turn of its own, after what else the loop has to do: a timer's turn, not a posted call,
// which the loop would deliver in the same turn as the paint it asks for.
void ProjectorCanvas::queueDrawing()
{
    if (!m_drawTimer.isActive())
        m_drawTimer.start();
}

// Draws the cards in sight still to draw, from the top of the view down, as many as the budget
// allows, and repaints the band they cover: each turn pays for its own cards, not for the view.
// The order is taken once per round of drawing; a scroll, a resize or a zoom starts a new round.
void ProjectorCanvas::drawSome()
{
    const QFont baseFont = font();
    const qreal ratio = devicePixelRatioF();
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRectF inView = QRectF(viewport()->rect()).translated(scroll);
    // An empty or finished queue is filled again from the cards in view. A queue with cards left
    // goes on where the last turn stopped.
    if (m_drawNext >= m_drawQueue.size())
        queueCardsToDraw(inView, baseFont, ratio);
    QElapsedTimer spent;
    spent.start();
    QRectF band;
    int drawn = 0;
    for (; m_drawNext < m_drawQueue.size(); ++m_drawNext) {
        auto it = m_cards.find(m_drawQueue.at(m_drawNext));
        // The card may have been removed, or drawn by a paint, since the order was taken.
        if (it == m_cards.end() || !it->needsDrawing(m_colors, baseFont, ratio))
            continue;
        const QRectF box = onScreen(*it);
        if (!box.intersects(inView))
            continue;
        // The first leastCards cards are drawn however long they take; after that the time
        // decides. With leastCards 2, a slow first card does not prevent the second. m_drawNext
        // stays on the card not drawn, and the next turn begins with it.
        if (drawn >= m_drawBudget.leastCards && spent.nsecsElapsed() >= m_drawBudget.time.count())
            break;
        // Called for its effect: the card keeps the image, and the paint requested below just
        // copies it.
        it->image(m_colors, baseFont, ratio);
        band |= box;
        ++drawn;
    }
    m_cardsLeftToDraw = int(m_drawQueue.size() - m_drawNext);
    if (!band.isEmpty())
        viewport()->update(band.translated(-scroll).toAlignedRect().adjusted(-1, -1, 1, 1));
    if (m_cardsLeftToDraw > 0)
        queueDrawing();
}

// The cards in sight that wait to be drawn, from the top of the view down.
void ProjectorCanvas::queueCardsToDraw(const QRectF &inView, const QFont &baseFont, qreal devicePixelRatio)
{
    struct Waiting {
        QString id;
        QPointF corner;
    };
    std::vector<Waiting> waiting;
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        const QRectF box = onScreen(*it);
        if (box.intersects(inView) && it->needsDrawing(m_colors, baseFont, devicePixelRatio))
            waiting.push_back({ it.key(), box.topLeft() });
    }
    std::sort(waiting.begin(), waiting.end(), [](const Waiting &a, const Waiting &b) {
        // By the top edge, then from left to right among cards at the same height.
        return a.corner.y() < b.corner.y() || (a.corner.y() == b.corner.y() && a.corner.x() < b.corner.x());
    });
    m_drawQueue.clear();
    m_drawQueue.reserve(qsizetype(waiting.size()));
    // Ids are stored, not pointers, because cards can come and go between turns; drawSome looks
    // each one up again.
    for (const Waiting &card : waiting)
        m_drawQueue.append(card.id);
    m_drawNext = 0;
}

void ProjectorCanvas::forgetDrawingOrder()
{
    m_drawQueue.clear();
    m_drawNext = 0;
}

void ProjectorCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    paintViewport(painter, event->rect());
}

void ProjectorCanvas::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    forgetDrawingOrder();
    updateScrollRanges();
    placeZoomControl();
}

void ProjectorCanvas::scrollContentsBy(int, int)
{
    forgetDrawingOrder();
    // The distances are not needed: a paint reads the offsets from the scroll bars, and the whole
    // viewport is painted anew.
    viewport()->update();
}

void ProjectorCanvas::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    placeZoomControl();
    // The key bindings work through the focus, so the canvas takes it as soon as it is shown.
    setFocus(Qt::OtherFocusReason);
}

void ProjectorCanvas::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        m_colors = CardColors::fromRoles(widgets::ThemeRoles::of(this));
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

// ---- pointer ----

const ProjectorCard *ProjectorCanvas::cardAt(const QPointF &canvasPos) const
{
    // The last card drawn lies on top.
    const QList<core::ProjectorNode> &nodes = m_store.state();
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        const auto card = m_cards.constFind(it->id);
        if (card != m_cards.constEnd() && card->box().contains(canvasPos))
            return &*card;
    }
    return nullptr;
}

void ProjectorCanvas::mousePressEvent(QMouseEvent *event)
{
    setCtrlHeld(event->modifiers() & additiveModifiers);
    // Compares the whole set of held buttons, so panning starts with the middle button alone and
    // not during a left drag.
    if (event->buttons() == Qt::MiddleButton) {
        m_middlePanning = true;
        m_lastPanPos = event->position();
        viewport()->setCursor(Qt::SizeAllCursor);
        event->accept();
        return;
    }
    if (m_middlePanning)
        return;
    const ProjectorCard *card = cardAt(viewportToCanvas(event->position()));
    if (event->button() == Qt::RightButton) {
        if (card)
            m_cardMenu->open(card->node().id, event->globalPosition().toPoint(), m_colors);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPos = m_lastPos = event->position();
    if (card) {
        m_gesture = Gesture::cardPress;
        // The id is copied before the store is called: card points into m_cards, and a selection
        // change the store publishes may alter that.
        m_pressedCard = card->node().id;
        m_store.selectOnTap(m_pressedCard, m_ctrlHeld);
    } else {
        m_gesture = Gesture::emptyPress;
    }
}

void ProjectorCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const bool middle = event->buttons() == Qt::MiddleButton;
    // Panning follows the buttons really held, so a press or release that never reached the canvas
    // is made up for on the next move.
    if (middle != m_middlePanning) {
        m_middlePanning = middle;
        m_lastPanPos = event->position();
        if (!middle)
            viewport()->unsetCursor();
    }
    if (m_middlePanning) {
        const QPointF moved = event->position() - m_lastPanPos;
        m_lastPanPos = event->position();
        // Subtracted so that the content follows the pointer: 10 pixels to the right lowers the
        // value by 10.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - int(std::lround(moved.x())));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - int(std::lround(moved.y())));
        return;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF pos = event->position();
    // Until the pointer has gone this far the press still counts as a click, so a slightly
    // unsteady hand does not move a card.
    const bool beyondSlop = (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance();
    switch (m_gesture) {
    case Gesture::cardPress:
        if (!beyondSlop)
            return;
        m_gesture = Gesture::cardDrag;
        [[fallthrough]];
    case Gesture::cardDrag:
        // On the first step m_lastPos is still the press position, so the distance used up by the
        // threshold is included and the card does not lag behind the pointer. At zoom 2, 20 pixels
        // move it 10 canvas units.
        updateCardDrag(m_pressedCard, (pos - m_lastPos) / m_zoom);
        m_lastPos = pos;
        return;
    case Gesture::emptyPress:
        if (!beyondSlop)
            return;
        m_gesture = Gesture::marquee;
        // Starts where the button went down, not where the threshold was passed.
        m_marqueeStart = m_marqueeEnd = viewportToCanvas(m_pressPos);
        m_store.beginMarquee(m_ctrlHeld);
        [[fallthrough]];
    case Gesture::marquee:
        m_marqueeEnd = viewportToCanvas(pos);
        m_store.updateMarquee(*marquee(), m_ctrlHeld);
        viewport()->update();
        return;
    case Gesture::none:
        return;
    }
}

void ProjectorCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_middlePanning && event->button() == Qt::MiddleButton) {
        m_middlePanning = false;
        viewport()->unsetCursor();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The gesture is ended before the store is called, so whatever those calls set off already
    // finds none in progress.
    const Gesture gesture = std::exchange(m_gesture, Gesture::none);
    switch (gesture) {
    case Gesture::cardPress:
        // Reached when the press did not become a drag. A drag skips this second selection step,
        // so what the press left selected stays as it is.
        m_store.applySelectionChange(m_pressedCard, m_ctrlHeld);
        break;
    case Gesture::cardDrag:
        endCardDrag(m_pressedCard);
        break;
    case Gesture::emptyPress:
        m_store.deselectAll();
        break;
    case Gesture::marquee:
        m_marqueeStart.reset();
        m_marqueeEnd.reset();
        m_store.endMarquee();
        viewport()->update();
        break;
    case Gesture::none:
        break;
    }
}

void ProjectorCanvas::wheelEvent(QWheelEvent *event)
{
    setCtrlHeld(event->modifiers() & additiveModifiers);
    if (!m_ctrlHeld) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    const int amount = event->angleDelta().y();
    // A purely horizontal wheel move has no vertical amount; it is swallowed here without zooming.
    if (amount == 0)
        return;
    // Wheel towards the operator zooms out, away from them zooms in.
    const double next
        = widgets::steppedZoom(m_zoom, amount < 0 ? -widgets::ZoomLimits::step : widgets::ZoomLimits::step);
    setZoom(next, contentPos(event->position()));
}

// ---- dragging ----

void ProjectorCanvas::beginCardDrag(const QString &projectorId)
{
    m_store.beginNodeDrag();
    QHash<QString, QPointF> starts;
    const auto pressed = m_store.projector(projectorId);
    // A drag on a selected card takes the whole selection along; on an unselected card it moves
    // that card alone. With A and B selected, dragging A records both starts, while dragging C
    // records just C.
    const bool moveSelection = pressed && pressed->isSelected;
    for (const auto &node : m_store.state()) {
        if (moveSelection ? node.isSelected : node.id == projectorId)
            starts.insert(node.id, QPointF(node.x, node.y));
    }
    m_dragStartPositions = std::move(starts);
    m_dragDelta = {};
}

void ProjectorCanvas::updateCardDrag(const QString &projectorId, QPointF step)
{
    // The drag opens in the store with the first real movement, so a plain click never begins one.
    if (!m_dragStartPositions)
        beginCardDrag(projectorId);
    m_dragDelta += step;
    // The store gets the total distance and the start positions, not the last step, so a position
    // does not depend on how earlier steps were rounded.
    m_store.moveDraggedNodes(projectorId, m_dragDelta, *m_dragStartPositions);
}

void ProjectorCanvas::endCardDrag(const QString &projectorId)
{
    // Snapping comes before endNodeDrag, while the drag is still open in the store. Clearing the
    // start positions afterwards makes the next movement begin a new drag.
    m_store.snapDraggedNodes(projectorId);
    m_store.endNodeDrag();
    m_dragStartPositions.reset();
    m_dragDelta = {};
}

// ---- keyboard ----

void ProjectorCanvas::setCtrlHeld(bool held)
{
    if (held == m_ctrlHeld)
        return;
    m_ctrlHeld = held;
    viewport()->update();
}

void ProjectorCanvas::keySeen(const QKeyEvent &key)
{
    bool held = key.modifiers() & additiveModifiers;
    if (isCtrlOrMetaKey(key.key())) {
        // The modifier state of the event may or may not include the key itself.
        const Qt::KeyboardModifier own = key.key() == Qt::Key_Control ? Qt::ControlModifier : Qt::MetaModifier;
        // A press counts as held; a release counts just the other modifier. Letting go of Ctrl
        // with Meta still down stays held, and letting go of Ctrl alone does not, even if the
        // event still lists it.
        held = key.type() == QEvent::KeyPress || (key.modifiers() & additiveModifiers & ~own);
    }
    setCtrlHeld(held);
}

bool ProjectorCanvas::event(QEvent *event)
{
    // Claim our keys before window-wide shortcuts see them while the focus is here.
    if (event->type() == QEvent::ShortcutOverride && bindingFor(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void ProjectorCanvas::keyPressEvent(QKeyEvent *event)
{
    const auto key = event->key();
    if (const auto binding = bindingFor(*event)) {
        binding();
        event->accept();
    } else if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
        event->accept(); // arrows with other modifiers do nothing, not even scroll
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// Returns the action for a key, or an empty function if there is none. event and keyPressEvent
// both ask here, so the keys claimed from shortcuts are the same ones that are handled.
std::function<void()> ProjectorCanvas::bindingFor(const QKeyEvent &event)
{
    // A binding with one modifier does not fire while other modifiers are held.
    const auto mods = event.modifiers() & ~Qt::KeypadModifier;
    const bool ctrlOrMeta = mods == Qt::ControlModifier || mods == Qt::MetaModifier;
    const bool plain = mods == Qt::NoModifier;
    const auto key = Qt::Key(event.key());
    switch (key) {
    case Qt::Key_A:
        return ctrlOrMeta ? std::function<void()>([this] { m_store.selectAll(); }) : nullptr;
    case Qt::Key_D:
        return ctrlOrMeta ? std::function<void()>([this] { m_store.deselectAll(); }) : nullptr;
    case Qt::Key_Z:
        return ctrlOrMeta ? std::function<void()>([this] { m_store.undo(); }) : nullptr;
    case Qt::Key_Y:
        return ctrlOrMeta ? std::function<void()>([this] { m_store.redo(); }) : nullptr;
    case Qt::Key_Delete:
        return plain ? std::function<void()>([this] { m_cardMenu->deleteSelected(); }) : nullptr;
    case Qt::Key_I:
        return plain ? std::function<void()>([this] { m_sender->send(QString(core::ntcontrol::shutterClose)); })
                     : nullptr;
    case Qt::Key_O:
        return plain ? std::function<void()>([this] { m_sender->send(QString(core::ntcontrol::shutterOpen)); })
                     : nullptr;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // -1 stands for no match. Plain gives 1, Shift 2 and Ctrl 0; Meta or a combination such as
        // Ctrl with Shift finds no binding, and keyPressEvent then swallows the arrow.
        int speed = -1;
        if (plain)
            speed = 1;
        else if (mods == Qt::ShiftModifier)
            speed = 2;
        else if (mods == Qt::ControlModifier)
            speed = 0;
        if (speed < 0)
            return nullptr;
        // The command is built now and held by value, so the returned function does not depend on
        // the event any more.
        return [this, command = lensShiftCommand(key, speed)] { m_sender->sendLens(command); };
    }
    default:
        return nullptr;
    }
}

// ---- card menu ----

QMenu *ProjectorCanvas::createCardMenu(const QString &projectorId)
{
    return m_cardMenu->create(projectorId, m_colors);
}

bool ProjectorCanvas::lensCommandInFlight() const
{
    return m_sender->lensCommandInFlight();
}

} // namespace shell
