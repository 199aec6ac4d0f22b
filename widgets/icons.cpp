#include "widgets/icons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace widgets {

namespace {

QByteArray svgSource(const QString &name)
{
    static QHash<QString, QByteArray> sources;
    auto it = sources.find(name);
    if (it == sources.end()) {
        QFile file(u":/icons/"_s + name + u".svg"_s);
        QByteArray data;
        if (file.open(QIODevice::ReadOnly))
            data = file.readAll();
        it = sources.insert(name, data);
    }
    return *it;
}

} // namespace

QPixmap iconPixmap(const QString &name, const QColor &color, int logicalSize, qreal devicePixelRatio)
{
    static QHash<QString, QPixmap> cache;
    const QString key = name + u'|' + color.name(QColor::HexArgb) + u'|' + QString::number(logicalSize) + u'|'
        + QString::number(devicePixelRatio);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    const int device = qMax(1, qRound(logicalSize * devicePixelRatio));
    QPixmap pixmap(device, device);
    pixmap.fill(Qt::transparent);
    QByteArray svg = svgSource(name);
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(color.alphaF());
        renderer.render(&painter, QRectF(0, 0, device, device));
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

void paintIcon(QPainter &painter, const QRectF &target, const QString &name, const QColor &color)
{
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal zoom = painter.worldTransform().m11();
    const int size = qMax(1, qRound(qMax(target.width(), target.height())));
    const QPixmap pixmap = iconPixmap(name, color, size, scale * zoom);
    painter.drawPixmap(target, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
}

QIcon tintedIcon(const QString &name, const QColor &color, int logicalSize)
{
    QIcon icon;
    icon.addPixmap(iconPixmap(name, color, logicalSize, 1.0));
    icon.addPixmap(iconPixmap(name, color, logicalSize, 2.0));
    return icon;
}

} // namespace widgets
