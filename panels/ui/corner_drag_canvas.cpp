/*
 * Draws a quadrilateral with four handles in a fixed canvas space that is scaled and centred in
 * the widget, and turns mouse and key events into calls on a CornerDragController. Painting and
 * hit testing both read m_inputs, a snapshot of the corner record and theme colours. When the
 * controller reports a change, refresh() takes a new snapshot and asks for a repaint if it
 * differs. The selection is not in the snapshot, so a change of selection calls update() directly.
 * Mouse presses are only recorded at first; later movement or the release decides between a drag
 * and a tap.
 */
#include "panels/ui/corner_drag_canvas.h"

#include "core/clock.h"
#include "widgets/theme_roles.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace panels {

namespace {

// Drawn over every theme, so a selected handle stands out from the primary colour.
constexpr QRgb selectedHandle = 0xFFFF9800;
// In canvas units, before scaling: together with restBottomRight this spans an outline 320 wide
// and 200 high.
constexpr QPointF restTopLeft(80, 50);
constexpr QPointF restBottomRight(400, 250);

bool selectionModifier(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
}

// `top` laid over the opaque `under`.
QColor over(const QColor &top, const QColor &under)
{
    // Blends each channel by the alpha of `top` and returns an opaque colour: a red of 0 at alpha
    // 0.1 over a red of 1 gives 0 * 0.1 + 1 * 0.9 = 0.9.
    const qreal a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a), top.greenF() * a + under.greenF() * (1 - a),
        top.blueF() * a + under.blueF() * (1 - a));
}

QPointF between(QPointF from, QPointF to, qreal t)
{
    return from + (to - from) * t;
}

} // namespace

// The canvas keeps a reference to `corner`, so the record must outlive it. m_ownClock is declared
// before m_controller in the class and must stay so, because the controller is handed *m_ownClock
// when no clock was passed in.
CornerDragCanvas::CornerDragCanvas(CornerGeometry &corner, std::function<void()> onCornerChanged,
    CornerDragController::SendPairs onSendPairs, QWidget *parent, const core::Clock *clock, CornerCanvasTimings timings)
    : QWidget(parent)
    , m_corner(corner)
    , m_ownClock(clock ? nullptr : std::make_unique<core::SystemClock>())
    , m_controller(new CornerDragController(
          corner,
          [this, owner = std::move(onCornerChanged)] {
              // The callback may be empty, and calling an empty std::function throws. It runs
              // before refresh() so that the new snapshot includes whatever the owner did to the
              // record.
              if (owner)
                  owner();
              refresh();
          },
          std::move(onSendPairs), clock ? *clock : *m_ownClock, timings, this))
{
    setObjectName(u"cornerDragCanvas"_s);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change when hovering over a handle.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_inputs = currentInputs();
    connect(m_controller, &CornerDragController::selectionChanged, this, [this] { update(); });
    connect(m_controller, &CornerDragController::wantsFocus, this, [this] { setFocus(Qt::MouseFocusReason); });
}

// Defined here because the header only forward-declares core::Clock, and destroying the unique_ptr
// needs the complete type.
CornerDragCanvas::~CornerDragCanvas() = default;

QSize CornerDragCanvas::sizeHint() const
{
    return QSize(int(cornerCanvasWidth), int(cornerCanvasHeight));
}

QSize CornerDragCanvas::minimumSizeHint() const
{
    return sizeHint() / 3;
}

double CornerDragCanvas::canvasScale() const
{
    return cornerCanvasScale(width(), height());
}

// Spare room is split evenly on both sides: a drawing 300 wide after scaling, in a widget 400
// wide, starts at x = 50.
QPointF CornerDragCanvas::canvasToWidget(QPointF point) const
{
    const double scale = canvasScale();
    const QPointF origin((width() - cornerCanvasWidth * scale) / 2, (height() - cornerCanvasHeight * scale) / 2);
    return origin + point * scale;
}

CornerQuadPainter CornerDragCanvas::currentInputs() const
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    CornerQuadPainter inputs;
    // The corner's enum value is the index into points, and paintEvent() reads those as ul, ur,
    // ll, lr.
    for (Corner corner : corners)
        inputs.points.at(std::size_t(corner)) = cornerPosition(m_corner, corner);
    inputs.primary = roles.primary;
    inputs.fill = widgets::withOpacity(roles.primary, 0.10);
    inputs.line = roles.line;
    return inputs;
}

void CornerDragCanvas::refresh()
{
    CornerQuadPainter inputs = currentInputs();
    if (inputs == m_inputs)
        return;
    m_inputs = std::move(inputs);
    // Counts the changes found here, not the direct update() calls made for selection or palette
    // changes.
    ++m_repaintRequests;
    update();
}

void CornerDragCanvas::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The surface under the canvas is part of the picture too.
    if (event->type() == QEvent::PaletteChange) {
        refresh();
        // The surface colour is not part of the snapshot, so refresh() may see no difference and
        // return early. Qt merges the two requests into one paint.
        update();
    }
}

std::optional<Corner> CornerDragCanvas::handleAt(QPointF widgetPoint) const
{
    // The hit area is the handle's circle at the current scale, without its shadow. Squared
    // distances are compared, which saves a square root.
    const double radius = cornerHandleDiameter / 2 * canvasScale();
    // The handle drawn last lies on top.
    for (auto it = corners.rbegin(); it != corners.rend(); ++it) {
        const QPointF centre = canvasToWidget(m_inputs.points.at(std::size_t(*it)));
        const QPointF d = widgetPoint - centre;
        if (d.x() * d.x() + d.y() * d.y() <= radius * radius)
            return *it;
    }
    return std::nullopt;
}

// Keeps one sprite per selection state and redraws it when scale, pixel ratio or fill differ. The
// returned reference points into that cache, so a later call for the same state may replace the
// picture behind it.
const QPixmap &CornerDragCanvas::handleSprite(bool selected) const
{
    const double scale = canvasScale();
    const qreal dpr = devicePixelRatioF();
    const QColor fill = selected ? QColor::fromRgba(selectedHandle) : m_inputs.primary;
    HandleSprite &sprite = m_sprites.at(selected ? 1 : 0);
    if (!sprite.pixmap.isNull() && sprite.scale == scale && sprite.dpr == dpr && sprite.fill == fill)
        return sprite.pixmap;
    // A handle with its shadow, drawn once per colour and scale: blitting it is far cheaper than
    // drawing the translucent rings of the shadow on every step of a drag.
    const qreal radius = cornerHandleDiameter / 2;
    const int blur = selected ? 6 : 4;
    // Leaves room for the shadow and outline around the circle: at scale 1 a plain handle gets its
    // diameter plus 10 pixels, a selected one its diameter plus 14.
    const int side = int(std::ceil((2 * radius + 2 * blur + 2) * scale));
    QPixmap pixmap(QSize(side, side) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side / 2.0, side / 2.0);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    const int rings = blur / 2;
    // Stacked translucent discs darken towards the middle. A plain handle has blur 4, so two discs
    // of alpha 32 reach 2 and 1 beyond the radius; a selected one has three of alpha 21, reaching
    // 3, 2 and 1.
    for (int ring = blur; ring > 0; ring -= 2) {
        painter.setBrush(QColor(0, 0, 0, 64 / rings));
        painter.drawEllipse(QPointF(0, 1), radius + ring / 2.0, radius + ring / 2.0);
    }
    painter.setBrush(fill);
    painter.setPen(QPen(Qt::white, selected ? 3 : 2));
    painter.drawEllipse(QPointF(0, 0), radius, radius);
    // Ended before the copy below, since Qt makes a deep copy of a pixmap that is still being
    // painted on.
    painter.end();
    sprite = { pixmap, scale, dpr, fill };
    return sprite.pixmap;
}

void CornerDragCanvas::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const CornerQuadPainter &in = m_inputs;
    // The canvas lies on the dialog's plain surface, so each translucent colour is drawn as the
    // solid colour it makes there: the same picture, without blending every pixel of the
    // quadrilateral again on each step of a drag.
    const QColor surface = widgets::ThemeRoles::of(this).surface;
    const QColor fill = over(in.fill, surface);
    const QColor rest = over(widgets::withOpacity(in.line, 0.5), surface);
    const QColor grid = over(widgets::withOpacity(in.primary, 0.25), fill);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = canvasScale();
    const QPointF origin = canvasToWidget(QPointF(0, 0));
    // Translating before scaling puts a canvas point at origin + point * scale, which matches
    // canvasToWidget() and so the hit test.
    painter.translate(origin);
    painter.scale(scale, scale);

    const QPointF &ul = in.points[0];
    const QPointF &ur = in.points[1];
    const QPointF &ll = in.points[2];
    const QPointF &lr = in.points[3];
    QPainterPath quad;
    quad.moveTo(ul);
    quad.lineTo(ur);
    // Goes round the edge, so lr comes before ll; following the array order would cross the sides
    // into a bow tie.
    quad.lineTo(lr);
    quad.lineTo(ll);
    quad.closeSubpath();
    painter.fillPath(quad, fill);

    // The rest rectangle shows through the quadrilateral's light fill.
    painter.setPen(QPen(rest, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(restTopLeft, restBottomRight));

    painter.setPen(QPen(grid, 1));
    for (const qreal t : { 1.0 / 3, 2.0 / 3 }) {
        painter.drawLine(between(ul, ur, t), between(ll, lr, t));
        painter.drawLine(between(ul, ll, t), between(ur, lr, t));
    }
    painter.setPen(QPen(in.primary, 2));
    painter.drawPath(quad);

    // The sprites are already rendered at canvas scale, so they are placed in plain widget
    // coordinates; under the transform they would be scaled twice.
    painter.resetTransform();
    for (Corner corner : corners) {
        const QPixmap &sprite = handleSprite(m_controller->isSelected(corner));
        const QSizeF size = QSizeF(sprite.size()) / sprite.devicePixelRatio();
        const QPointF centre = origin + in.points.at(std::size_t(corner)) * scale;
        painter.drawPixmap(centre - QPointF(size.width() / 2, size.height() / 2), sprite);
    }
    if (hasFocus() && !m_controller->selectedCorners().isEmpty()) {
        painter.setPen(QPen(in.primary, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // Around the drawing, which is centred in a canvas that may be taller or wider.
        const QRectF drawing(origin, canvasToWidget(QPointF(cornerCanvasWidth, cornerCanvasHeight)));
        painter.drawRect(drawing.adjusted(0.5, 0.5, -0.5, -0.5) & QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void CornerDragCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = handleAt(event->position());
    m_pressPoint = event->scenePosition();
    m_dragging = false;
    event->accept();
}

void CornerDragCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        if (handleAt(event->position()))
            setCursor(Qt::SizeAllCursor);
        else
            unsetCursor();
        return;
    }
    if (!m_pressed)
        return;
    if (!m_dragging) {
        // Shorter travel still counts as a tap. With a threshold of 10, moving 4 across and 5 down
        // sums to 9 and does not start a drag.
        if ((event->scenePosition() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        m_controller->startDrag(*m_pressed, selectionModifier(event->modifiers()), m_pressPoint);
    }
    m_controller->updateDrag(event->scenePosition(), canvasScale());
}

void CornerDragCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Both fields are cleared before the controller is called, so the next press starts fresh. A
    // drag ends, a press on a handle without a drag is a tap, and a press elsewhere is a tap
    // outside.
    const auto pressed = std::exchange(m_pressed, std::nullopt);
    if (std::exchange(m_dragging, false))
        m_controller->endDrag();
    else if (pressed)
        m_controller->tapHandle(*pressed, selectionModifier(event->modifiers()));
    else
        m_controller->tapOutside();
}

void CornerDragCanvas::keyPressEvent(QKeyEvent *event)
{
    // Keys the controller does not take go to QWidget, which ignores them so that they can reach
    // the dialog.
    if (m_controller->keyPress(event->key(), event->isAutoRepeat()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void CornerDragCanvas::keyReleaseEvent(QKeyEvent *event)
{
    if (m_controller->keyRelease(event->key(), event->isAutoRepeat()))
        event->accept();
    else
        QWidget::keyReleaseEvent(event);
}

void CornerDragCanvas::focusOutEvent(QFocusEvent *event)
{
    // Once focus is gone, the release of a held key is delivered elsewhere, so the controller has
    // to be told here.
    m_controller->focusLost();
    QWidget::focusOutEvent(event);
}

} // namespace panels
