/*
 * Draws a row of round swatches and turns mouse input into a choice, which it reports through
 * variantChosen() without marking it: the mark moves when a caller passes the index to
 * setCurrentVariant(). Painting reads m_hovered, m_pressed and m_emphasis, a weight per swatch
 * that the animation blends from the snapshot in m_from towards the current variant. swatchArea()
 * is the shared source of geometry for painting, hit testing and the tooltip, so these agree in
 * both layout directions.
 */
#include "shell/ui/theme_picker.h"

#include "shell/theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVariantAnimation>

namespace shell {

ThemePicker::ThemePicker(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("ThemePicker"));
    // Without tracking, move events would come only while a button is held, and hovering would not
    // be noticed.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Matches the initial m_current of 0, so the first paint already marks a swatch.
    m_emphasis[0] = 1.0;
    m_animation->setDuration(m_metrics.animationMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        for (int i = 0; i < themeVariantCount; ++i) {
            const qreal target = i == m_current ? 1.0 : 0.0;
            // Blends from the snapshot, not from the last frame. A swatch that started at 0.4 and
            // is now current stands at 0.7 when t is 0.5.
            m_emphasis[std::size_t(i)] = m_from[std::size_t(i)] + (target - m_from[std::size_t(i)]) * t;
        }
        update();
    });
    m_tooltipTimer.setSingleShot(true);
    m_tooltipTimer.setInterval(m_metrics.tooltipDelayMs);
    connect(&m_tooltipTimer, &QTimer::timeout, this, [this] {
        if (m_hovered < 0)
            return;
        const QRect area = swatchArea(m_hovered);
        QToolTip::showText(mapToGlobal(area.bottomLeft()), variantName(m_hovered), this, area);
    });
}

void ThemePicker::setCurrentVariant(int variantIndex)
{
    if (variantIndex < 0 || variantIndex >= themeVariantCount || variantIndex == m_current)
        return;
    m_current = variantIndex;
    m_animation->stop();
    // The move is shown to whoever sees the row; a row not on screen yet (the saved theme, set
    // at start) shows the variant at once, not a slide from the first one.
    if (!isVisible()) {
        m_emphasis.fill(0.0);
        m_emphasis[std::size_t(variantIndex)] = 1.0;
        update();
        return;
    }
    // Starting from the weights now on screen lets a change in mid-animation go on without a jump.
    // The snapshot must be taken before start(), as the value handler reads it.
    m_from = m_emphasis;
    m_animation->start();
    update();
}

void ThemePicker::setVariantNames(const QStringList &names)
{
    m_names = names;
}

QString ThemePicker::variantName(int variantIndex) const
{
    // An index without a name gives an empty string, which shows no tooltip.
    return variantIndex >= 0 && variantIndex < m_names.size() ? m_names.at(variantIndex) : QString();
}

QRect ThemePicker::swatchArea(int variantIndex) const
{
    const int step = m_metrics.gap + m_metrics.area;
    const int y = (height() - m_metrics.area) / 2;
    // The row reads the same in both directions, but a right-to-left window mirrors it.
    const int slot = layoutDirection() == Qt::RightToLeft ? themeVariantCount - 1 - variantIndex : variantIndex;
    return { slot * step + m_metrics.gap, y, m_metrics.area, m_metrics.area };
}

QSize ThemePicker::sizeHint() const
{
    return { themeVariantCount * (m_metrics.gap + m_metrics.area), m_metrics.area };
}

int ThemePicker::variantAt(const QPoint &pos) const
{
    for (int i = 0; i < themeVariantCount; ++i) {
        const QRect area = swatchArea(i);
        const QPointF d = QPointF(pos) - QRectF(area).center();
        // Tests the circle, not the square: with a 24 px area the radius is 12, so a point 10 px
        // beside the centre hits (100 <= 144) and a corner misses (288).
        if (d.x() * d.x() + d.y() * d.y() <= (area.width() / 2.0) * (area.width() / 2.0))
            return i;
    }
    return -1;
}

void ThemePicker::setHovered(int variantIndex)
{
    // Moves within one swatch end here; otherwise each of them would hide the tooltip and restart
    // its delay.
    if (variantIndex == m_hovered)
        return;
    m_hovered = variantIndex;
    QToolTip::hideText();
    if (m_hovered >= 0)
        m_tooltipTimer.start();
    else
        m_tooltipTimer.stop();
    update();
}

void ThemePicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor outline = palette().color(QPalette::Mid);
    const QColor primary = palette().color(QPalette::Highlight);
    for (int i = 0; i < themeVariantCount; ++i) {
        const QRectF area = swatchArea(i);
        if (i == m_hovered || i == m_pressed) {
            QColor ink = primary;
            ink.setAlphaF(i == m_pressed ? 0.18f : 0.10f);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(area.center(), area.width() / 2, area.height() / 2);
        }
        const qreal e = m_emphasis[std::size_t(i)];
        const qreal diameter = m_metrics.swatch + (m_metrics.currentSwatch - m_metrics.swatch) * e;
        const qreal border = 1.0 + e;
        QColor borderColor;
        borderColor.setRgbF(outline.redF() + (primary.redF() - outline.redF()) * float(e),
            outline.greenF() + (primary.greenF() - outline.greenF()) * float(e),
            outline.blueF() + (primary.blueF() - outline.blueF()) * float(e));
        p.setBrush(variantColorScheme(i).pickerSwatch);
        p.setPen(QPen(borderColor, border));
        // The pen is centred on the outline, so half the border is taken off to keep the outer
        // size at diameter: 14 with a border of 1 gives 6.5 + 0.5 = 7.
        const qreal r = (diameter - border) / 2;
        p.drawEllipse(area.center(), r, r);
    }
}

void ThemePicker::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(variantAt(event->position().toPoint()));
}

void ThemePicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = variantAt(event->position().toPoint());
    update();
}

void ThemePicker::mouseReleaseEvent(QMouseEvent *event)
{
    // The press is cleared before the signal goes out. A release over another swatch, or beside
    // the row, chooses nothing.
    const int pressed = std::exchange(m_pressed, -1);
    update();
    if (event->button() == Qt::LeftButton && pressed >= 0 && pressed == variantAt(event->position().toPoint()))
        Q_EMIT variantChosen(pressed);
}

void ThemePicker::leaveEvent(QEvent *)
{
    setHovered(-1);
}

bool ThemePicker::event(QEvent *event)
{
    // Tooltips come from our own 150 ms timer, not the style's longer delay.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QWidget::event(event);
}

} // namespace shell
