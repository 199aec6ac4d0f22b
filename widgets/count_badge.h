#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;
class QFont;

namespace widgets {

// A rounded pill holding a number, as in the group chips: radius 8, margins 5 left and
// right and 1 above and below the text.
struct CountBadge {
    static constexpr qreal radius = 8;
    static constexpr qreal horizontalMargin = 5;
    static constexpr qreal verticalMargin = 1;

    QString text;
    QColor fill;
    QColor textColor;

    // The badge's size for `font`.
    QSizeF size(const QFont &font) const;
    // Draws the badge with its left edge at `left`, vertically centred on `centreY`;
    // returns its rectangle.
    QRectF paint(QPainter &painter, const QFont &font, qreal left, qreal centreY) const;
};

} // namespace widgets
