/*
 * Lets the operator move the corners of a canvas by pointer or arrow keys and keeps the result as
 * whole numbers in the corner geometry. Positions are in canvas units and are converted on each
 * access, so the geometry alone says where a corner is. While a drag or a held key goes on, only
 * the geometry changes and the change callback runs; the values go to the send callback when the
 * gesture ends. A double tap resets its corner and sends at once.
 */
#include "panels/corner_drag.h"

#include "core/clock.h"
#include "core/ntcontrol_adjustments.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace panels {

namespace geometry = core::ntcontrol::geometry;

namespace {

// The order must follow the Corner enum, whose value indexes this table. Each limit is six times
// the distance from the rest point to the edge of the box: for the upper left corner, 160 - 80 =
// 80 gives 480 and 16 - 80 = -64 gives -384. Box and limits have to change together.
const std::array<CornerSpec, 4> &cornerSpecs()
{
    static const std::array<CornerSpec, 4> specs { {
        { QRectF(QPointF(16, 10), QPointF(160, 100)), QPointF(80, 50), geometry::upperLeftHorizontal,
            geometry::upperLeftVertical, -384, 480, -240, 300 },
        { QRectF(QPointF(320, 10), QPointF(464, 100)), QPointF(400, 50), geometry::upperRightHorizontal,
            geometry::upperRightVertical, -480, 384, -240, 300 },
        { QRectF(QPointF(16, 200), QPointF(160, 290)), QPointF(80, 250), geometry::lowerLeftHorizontal,
            geometry::lowerLeftVertical, -384, 480, -300, 240 },
        { QRectF(QPointF(320, 200), QPointF(464, 290)), QPointF(400, 250), geometry::lowerRightHorizontal,
            geometry::lowerRightVertical, -480, 384, -300, 240 },
    } };
    return specs;
}

double clampedScale(double available, double full)
{
    // No usable size counts as full scale, which also keeps the result above 0. The canvas is only
    // ever shrunk: half the full size gives 0.5, twice the size still 1.
    return available > 0 ? std::clamp(available / full, 0.0, 1.0) : 1.0;
}

} // namespace

const CornerSpec &cornerSpec(Corner corner)
{
    return cornerSpecs().at(std::size_t(corner));
}

QPointF cornerPosition(const CornerGeometry &geometry, Corner corner)
{
    const CornerSpec &spec = cornerSpec(corner);
    return { spec.rest.x() + geometry.value(QString(spec.horizontalItem)) / valuesPerCanvasUnit,
        spec.rest.y() + geometry.value(QString(spec.verticalItem)) / valuesPerCanvasUnit };
}

void setCornerPosition(CornerGeometry &geometry, Corner corner, QPointF position)
{
    const CornerSpec &spec = cornerSpec(corner);
    // Held to the box first, so a pointer at x = 200 leaves the upper left corner at 160. The
    // clamp after the rounding keeps the stored numbers within the item's own limits as well.
    const double x = std::clamp(position.x(), spec.box.left(), spec.box.right());
    const double y = std::clamp(position.y(), spec.box.top(), spec.box.bottom());
    const int horizontal = int(std::round((x - spec.rest.x()) * valuesPerCanvasUnit));
    const int vertical = int(std::round((y - spec.rest.y()) * valuesPerCanvasUnit));
    geometry.set(QString(spec.horizontalItem), std::clamp(horizontal, spec.horizontalMin, spec.horizontalMax));
    geometry.set(QString(spec.verticalItem), std::clamp(vertical, spec.verticalMin, spec.verticalMax));
}

QList<GeometryPair> cornerCommandPairs(const CornerGeometry &geometry, Corner corner)
{
    const CornerSpec &spec = cornerSpec(corner);
    const QString horizontal(spec.horizontalItem);
    const QString vertical(spec.verticalItem);
    return { { horizontal, geometry.value(horizontal) }, { vertical, geometry.value(vertical) } };
}

std::optional<QPointF> arrowKeyDelta(int key)
{
    // One key press is worth exactly one step of the stored value, since setCornerPosition
    // multiplies by the same factor again.
    constexpr double step = 1.0 / valuesPerCanvasUnit;
    switch (key) {
    case Qt::Key_Left:
        return QPointF(-step, 0);
    case Qt::Key_Right:
        return QPointF(step, 0);
    case Qt::Key_Up:
        return QPointF(0, -step);
    case Qt::Key_Down:
        return QPointF(0, step);
    default:
        return std::nullopt;
    }
}

double cornerCanvasScale(double availableWidth, double availableHeight)
{
    // The smaller scale serves both directions, so the canvas fits and keeps its proportions: 0.5
    // and 0.8 give 0.5.
    return std::min(clampedScale(availableWidth, cornerCanvasWidth), clampedScale(availableHeight, cornerCanvasHeight));
}

CornerDragController::CornerDragController(CornerGeometry &geometry, std::function<void()> onCornerChanged,
    SendPairs onSendPairs, const core::Clock &clock, CornerCanvasTimings timings, QObject *parent)
    : QObject(parent)
    , m_geometry(geometry)
    , m_onCornerChanged(std::move(onCornerChanged))
    , m_onSendPairs(std::move(onSendPairs))
    , m_clock(clock)
    , m_timings(timings)
    , m_repeatDelayTimer(new QTimer(this))
    , m_repeatTimer(new QTimer(this))
{
    // Repeating has two stages: this timer fires once after the delay, and its slot starts the
    // second one, which ticks until stopRepeat.
    m_repeatDelayTimer->setSingleShot(true);
    m_repeatDelayTimer->setInterval(m_timings.repeatDelay);
    m_repeatTimer->setInterval(m_timings.repeatInterval);
    connect(m_repeatDelayTimer, &QTimer::timeout, this, &CornerDragController::onRepeatDelayElapsed);
    connect(m_repeatTimer, &QTimer::timeout, this, &CornerDragController::onRepeatTick);
}

CornerDragController::~CornerDragController()
{
    stopRepeat();
}

void CornerDragController::clearSelection()
{
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    Q_EMIT selectionChanged();
}

void CornerDragController::tapHandle(Corner corner, bool modifier)
{
    const qint64 now = m_clock.monotonicMs();
    // Both taps must hit the same corner, and a gap of exactly the limit still counts. The
    // monotonic clock keeps changes of the system time out of the comparison.
    const bool doubleTap
        = m_lastTappedCorner == corner && m_lastTapTime && now - *m_lastTapTime <= m_timings.doubleTap.count();
    m_lastTappedCorner = corner;
    m_lastTapTime = now;
    if (doubleTap) {
        // Returns before the selection is touched, so the second tap does not undo what the first
        // one selected.
        resetCorner(corner);
        return;
    }
    Q_EMIT wantsFocus();
    if (modifier) {
        // With the modifier a tap toggles: removeOne returns false when the corner was not
        // selected, and only then is it added.
        if (!m_selected.removeOne(corner))
            m_selected.append(corner);
    } else {
        m_selected = { corner };
    }
    Q_EMIT selectionChanged();
}

void CornerDragController::tapOutside()
{
    clearSelection();
}

void CornerDragController::startDrag(Corner corner, bool modifier, QPointF position)
{
    Q_EMIT wantsFocus();
    // Dragging a corner that is already selected keeps the whole selection, so all of it moves
    // together. Another corner joins it with the modifier and replaces it without.
    if (!m_selected.contains(corner)) {
        if (!modifier)
            m_selected.clear();
        m_selected.append(corner);
        Q_EMIT selectionChanged();
    }
    // Taken once the selection is settled, because updateDrag moves only corners that have an
    // origin.
    m_dragOrigins = {};
    for (Corner selected : std::as_const(m_selected))
        m_dragOrigins.at(std::size_t(selected)) = cornerPosition(m_geometry, selected);
    m_dragStart = position;
}

void CornerDragController::updateDrag(QPointF position, double scale)
{
    if (!m_dragStart || scale <= 0)
        return;
    // The pointer moves in screen units, so 30 at a scale of 0.5 is 60 on the canvas. The distance
    // is measured from the start of the drag and added to the origins, so rounding does not add
    // up, and a corner stopped at its edge moves again only when the pointer comes back.
    const QPointF delta = (position - *m_dragStart) / scale;
    for (Corner selected : std::as_const(m_selected)) {
        if (const auto &origin = m_dragOrigins.at(std::size_t(selected)))
            setCornerPosition(m_geometry, selected, *origin + delta);
    }
    if (m_onCornerChanged)
        m_onCornerChanged();
}

void CornerDragController::endDrag()
{
    if (!m_dragStart)
        return;
    // Cleared before sending, so a second call without a new drag sends nothing.
    m_dragStart.reset();
    m_dragOrigins = {};
    sendSelectedCorners();
}

bool CornerDragController::keyPress(int key, bool autoRepeat)
{
    const auto delta = arrowKeyDelta(key);
    if (!delta || m_selected.isEmpty())
        return false;
    // The canvas repeats on its own timers, in its own rhythm.
    if (autoRepeat || m_heldKey == key)
        return true;
    // A different arrow key takes over from the one held, and its delay starts afresh. The first
    // step is made at once; sending waits for the release or the loss of focus.
    stopRepeat();
    m_heldKey = key;
    m_heldDelta = *delta;
    moveSelection(*delta);
    m_repeatDelayTimer->start();
    return true;
}

bool CornerDragController::keyRelease(int key, bool autoRepeat)
{
    if (!arrowKeyDelta(key))
        return false;
    if (m_selected.isEmpty()) {
        // The selection went while the key was held: the repeat stops all the same, so the
        // next press of this key moves again.
        if (!autoRepeat)
            releaseHeldKey();
        return false;
    }
    // Qt reports releases while a key is still held and repeating; taking one as the end would
    // stop the movement and send too early.
    if (autoRepeat)
        return true;
    releaseHeldKey();
    sendSelectedCorners();
    return true;
}

void CornerDragController::focusLost()
{
    // The release may go to another widget once focus is lost, so the held key is ended and its
    // result sent here.
    if (!m_heldKey)
        return;
    releaseHeldKey();
    sendSelectedCorners();
}

void CornerDragController::releaseHeldKey()
{
    stopRepeat();
    m_heldKey.reset();
}

void CornerDragController::moveSelection(QPointF delta)
{
    if (m_selected.isEmpty())
        return;
    // Each corner is limited on its own: one at its edge stays while the others move on.
    for (Corner selected : std::as_const(m_selected))
        setCornerPosition(m_geometry, selected, cornerPosition(m_geometry, selected) + delta);
    if (m_onCornerChanged)
        m_onCornerChanged();
}

void CornerDragController::resetCorner(Corner corner)
{
    const CornerSpec &spec = cornerSpec(corner);
    // Zero in both items is the rest position. Only this corner is sent, whatever else is
    // selected.
    m_geometry.set(QString(spec.horizontalItem), 0);
    m_geometry.set(QString(spec.verticalItem), 0);
    if (m_onCornerChanged)
        m_onCornerChanged();
    send(cornerCommandPairs(m_geometry, corner));
}

void CornerDragController::onRepeatDelayElapsed()
{
    // The first repeated step comes one repeatInterval after this, as the timer does not fire on
    // start.
    if (m_heldKey)
        m_repeatTimer->start();
}

void CornerDragController::onRepeatTick()
{
    if (m_heldKey)
        moveSelection(m_heldDelta);
}

void CornerDragController::stopRepeat()
{
    m_repeatDelayTimer->stop();
    m_repeatTimer->stop();
}

void CornerDragController::sendSelectedCorners()
{
    // Pairs follow the order of selection, horizontal before vertical: two corners give four
    // pairs. An empty selection gives an empty list, which send drops.
    QList<GeometryPair> pairs;
    for (Corner selected : std::as_const(m_selected))
        pairs << cornerCommandPairs(m_geometry, selected);
    send(std::move(pairs));
}

void CornerDragController::send(QList<GeometryPair> pairs)
{
    // Calling an empty std::function would throw, so a controller without a send callback just
    // keeps the geometry.
    if (pairs.isEmpty() || !m_onSendPairs)
        return;
    // Not awaited here: the pairs go out in order on their own, and the canvas may be gone by then.
    auto sending = m_onSendPairs(std::move(pairs));
    Q_UNUSED(sending);
}

} // namespace panels
