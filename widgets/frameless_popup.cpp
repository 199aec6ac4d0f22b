/*
 * Places a popup dialog over its parent's window and paints its background and outline from the
 * theme's colours.
 */
#include "widgets/frameless_popup.h"

#include "widgets/theme_roles.h"

#include <QPainter>

namespace widgets {

FramelessPopup::FramelessPopup(QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
}

void FramelessPopup::showCentredOver(FramelessPopup *popup, QWidget *parent)
{
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // A size set explicitly before the call is kept; otherwise the popup takes its layout's size.
    if (!popup->testAttribute(Qt::WA_Resized))
        popup->adjustSize();
    if (parent) {
        const QRect area = parent->window()->geometry();
        popup->move(area.center() - popup->rect().center());
    }
    popup->show();
}

void FramelessPopup::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const ThemeRoles roles = ThemeRoles::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), roles.surface);
    painter.setPen(roles.outline);
    // A one-pixel pen draws one pixel past the rectangle's size: at 200 by 100, the 199 by 99
    // outline ends on the last row and column.
    painter.drawRect(rect().adjusted(0, 0, -frameWidth, -frameWidth));
}

} // namespace widgets
