#include "shell/app_style.h"

#include "widgets/icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace shell {

namespace {

// Paints one of our icons in the text colour of the palette in force when it is painted, so that
// an icon handed out once follows theme changes.
class PaletteIconEngine : public QIconEngine {
public:
    explicit PaletteIconEngine(QString name)
        : m_name(std::move(name))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        widgets::paintIcon(*painter, rect, m_name, color(mode));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        return widgets::iconPixmap(m_name, color(mode), qMax(size.width(), size.height()));
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return widgets::iconPixmap(m_name, color(mode), qMax(size.width(), size.height()), scale);
    }

    QIconEngine *clone() const override { return new PaletteIconEngine(m_name); }
    QString key() const override { return u"kestrava.palette"_s; }

private:
    static QColor color(QIcon::Mode mode)
    {
        const QPalette palette = QApplication::palette();
        return palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
    }

    QString m_name;
};

} // namespace

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
{
}

QIcon AppStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    switch (icon) {
    // The button a menu bar or tool bar shows when its entries do not fit: it opens a menu of the rest.
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
        return QIcon(new PaletteIconEngine(u"chevron_down"_s));
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

} // namespace shell
