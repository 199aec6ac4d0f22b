/*
 * Paints a filled, antialiased circle across the full area of a widget whose size is fixed at
 * construction, so layouts cannot stretch it.
 */
#include "widgets/online_dot.h"

#include <QPainter>

namespace widgets {

OnlineDot::OnlineDot(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(diameter, diameter);
}

void OnlineDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(color));
    painter.drawEllipse(QRectF(0, 0, diameter, diameter));
}

} // namespace widgets
