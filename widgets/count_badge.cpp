/*
 * Measures the text, adds the margins on both sides and draws a filled pill of that size. Painting
 * calls size itself, so a caller that reserves room with the same font gets a matching box.
 */
#include "widgets/count_badge.h"

#include <QFontMetricsF>
#include <QPainter>

namespace widgets {

QSizeF CountBadge::size(const QFont &font) const
{
    const QFontMetricsF metrics(font);
    return { metrics.horizontalAdvance(text) + 2 * horizontalMargin, metrics.height() + 2 * verticalMargin };
}

QRectF CountBadge::paint(QPainter &painter, const QFont &font, qreal left, qreal centreY) const
{
    const QSizeF s = size(font);
    const QRectF box(left, centreY - s.height() / 2, s.width(), s.height());
    // Paired with restore below, so the caller's pen, brush, font and render hints survive.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    painter.setFont(font);
    painter.setPen(textColor);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
    return box;
}

} // namespace widgets
