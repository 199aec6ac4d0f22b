#include "shell/app_style.h"

#include "widgets/icons.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace shell {

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(u"Fusion"_s))
{
}

QIcon AppStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    switch (icon) {
    // The button a menu bar or tool bar shows when its entries do not fit: it opens a menu of the rest.
    // Painted in the palette of the moment, so that an icon handed out once follows theme changes.
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
        return widgets::tintedIcon(u"chevron_down"_s, [] { return QApplication::palette().color(QPalette::ButtonText); });
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

} // namespace shell
