#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace testing {

// Whether a pixel within `tolerance` of `wanted` (per channel) lies in `area` of `image`; the area
// is in logical pixels, the image may be drawn at a higher device pixel ratio.
inline bool hasColourNear(const QImage &image, const QRect &area, const QColor &wanted, int tolerance = 24)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels = QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toRect() & image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - wanted.red()) < tolerance && qAbs(c.green() - wanted.green()) < tolerance
                && qAbs(c.blue() - wanted.blue()) < tolerance)
                return true;
        }
    }
    return false;
}

} // namespace testing
