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

// The smallest part of `area` of `image` that holds every pixel `isInk` picks: a text's drawing,
// wherever in the area it stands. Null when nothing in the area is ink.
template<typename IsInk> QImage inkIn(const QImage &image, const QRect &area, IsInk isInk)
{
    QRect ink;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (isInk(image.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink.isEmpty() ? QImage() : image.copy(ink);
}

// Where in a widget's picture anything differs from its background (the colour of its top
// corners), in the widget's logical pixels: the place its text is drawn in. Null when nothing is.
inline QRect drawnArea(const QImage &image)
{
    const QRgb left = image.pixel(0, 0);
    const QRgb right = image.pixel(image.width() - 1, 0);
    QRect drawn;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != left && image.pixel(x, y) != right)
                drawn |= QRect(x, y, 1, 1);
        }
    }
    const qreal ratio = image.devicePixelRatio();
    return drawn.isEmpty() ? QRect() : QRectF(QPointF(drawn.topLeft()) / ratio, QSizeF(drawn.size()) / ratio).toAlignedRect();
}

} // namespace testing
