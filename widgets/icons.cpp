#include "widgets/icons.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <cmath>
#include <utility>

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
    // The transform's scale whatever its rotation: m11() alone is 0 at a quarter turn.
    const qreal zoom = std::sqrt(std::abs(painter.worldTransform().determinant()));
    const int size = qMax(1, qRound(qMax(target.width(), target.height())));
    const QPixmap pixmap = iconPixmap(name, color, size, scale * (zoom > 0 ? zoom : 1.0));
    painter.drawPixmap(target, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
}

namespace {

// Renders one of our icons for the size and device pixel ratio asked for, never larger than its
// own size: a button's larger icon area shows it at that size, centred, as a pixmap icon would.
// Disabled and selected looks come from the style, as for a pixmap icon.
class TintedIconEngine final : public QIconEngine {
public:
    TintedIconEngine(QString name, std::function<QColor()> color, int logicalSize)
        : m_name(std::move(name))
        , m_color(std::move(color))
        , m_logicalSize(qMax(1, logicalSize))
    {
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(m_logicalSize, qMin(size.width(), size.height()));
        return side > 0 ? QSize(side, side) : QSize();
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QSize side = actualSize(rect.size(), mode, state);
        if (side.isEmpty())
            return;
        painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, side, rect),
            rendered(side.width(), scale, mode));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize side = actualSize(size, mode, state);
        return side.isEmpty() ? QPixmap() : rendered(side.width(), 1.0, mode);
    }

    // `size` is in device pixels here. An area larger than the icon gets the icon centred in a
    // transparent pixmap of the area's size: Qt takes a smaller pixmap for one of a lower pixel
    // ratio and would show it enlarged.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const qreal ratio = scale > 0 ? scale : 1.0;
        const QSize area = (QSizeF(size) / ratio).toSize();
        const QSize side = actualSize(area, mode, state);
        if (side.isEmpty())
            return {};
        const QPixmap icon = rendered(side.width(), ratio, mode);
        if (side == area || icon.size() == size)
            return icon;
        QPixmap framed(size);
        framed.fill(Qt::transparent);
        framed.setDevicePixelRatio(ratio);
        QPainter painter(&framed);
        painter.drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, side, QRect(QPoint(0, 0), area)), icon);
        return framed;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return { QSize(m_logicalSize, m_logicalSize) };
    }

    QIconEngine *clone() const override { return new TintedIconEngine(m_name, m_color, m_logicalSize); }
    QString key() const override { return u"kestrava.tinted"_s; }

private:
    QPixmap rendered(int side, qreal scale, QIcon::Mode mode) const
    {
        QPixmap pixmap = iconPixmap(m_name, m_color(), side, scale);
        if (mode != QIcon::Disabled && mode != QIcon::Selected)
            return pixmap;
        // Pixmap icons get these looks from the style too.
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }

    QString m_name;
    std::function<QColor()> m_color;
    int m_logicalSize;
};

} // namespace

QIcon tintedIcon(const QString &name, const QColor &color, int logicalSize)
{
    return tintedIcon(name, [color] { return color; }, logicalSize);
}

QIcon tintedIcon(const QString &name, std::function<QColor()> color, int logicalSize)
{
    return QIcon(new TintedIconEngine(name, std::move(color), logicalSize));
}

QIcon colourDotIcon(QRgb argb, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(argb));
    painter.drawEllipse(QRectF(0, 0, side, side));
    return QIcon(pixmap);
}

} // namespace widgets
