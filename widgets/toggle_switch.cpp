/*
 * Paints a two-state button from the palette, with the checked state, layout direction and focus
 * read afresh at each paint; the base class does the toggling.
 */
#include "widgets/toggle_switch.h"

#include "widgets/theme_roles.h"

#include <QPainter>

namespace widgets {

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    // Without this a click would leave `isChecked()` false.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return { switchWidth, switchHeight };
}

void ToggleSwitch::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const ThemeRoles roles = ThemeRoles::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1.5 px outline is centred on this edge, so the inset keeps its outer 0.75 px inside the
    // widget.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    painter.setPen(isChecked() ? Qt::NoPen : QPen(roles.outline, 1.5));
    painter.setBrush(isChecked() ? roles.primary : roles.surfaceContainerHigh);
    painter.drawRoundedRect(track, radius, radius);
    // The knob sits at the trailing end when on, so a right-to-left layout mirrors it.
    const bool atRight = isChecked() != (layoutDirection() == Qt::RightToLeft);
    // At 40 x 22 the track is 38 x 20 and the knob 14, so x is 4 at the left and 22 at the right.
    const qreal knob = track.height() - 6;
    const qreal x = atRight ? track.right() - 3 - knob : track.left() + 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? roles.onPrimary : roles.outline);
    painter.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(roles.primary, 0.5), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    }
}

} // namespace widgets
