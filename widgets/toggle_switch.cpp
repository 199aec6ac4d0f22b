#include "automation/ui/toggle_switch.h"

#include "widgets/theme_roles.h"

#include <QPainter>

namespace automation {

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    painter.setPen(isChecked() ? Qt::NoPen : QPen(roles.outline, 1.5));
    painter.setBrush(isChecked() ? roles.primary : roles.surfaceContainerHigh);
    painter.drawRoundedRect(track, radius, radius);
    const qreal thumb = track.height() - 6;
    const qreal x = isChecked() ? track.right() - 3 - thumb : track.left() + 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? roles.onPrimary : roles.outline);
    painter.drawEllipse(QRectF(x, track.top() + 3, thumb, thumb));
}

} // namespace automation
