#include "panels/ui/panel_icons.h"

#include "panels/option_tables.h"
#include "widgets/icons.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace panels {

QString assetIconName(const QString &assetPath)
{
    QString name = assetPath;
    if (name.startsWith(u"assets/icons/"_s))
        name.remove(0, qsizetype(std::char_traits<char16_t>::length(u"assets/icons/")));
    if (name.endsWith(u".svg"_s))
        name.chop(4);
    return name;
}

std::optional<QPixmap> testPatternIcon(const QString &code, qreal devicePixelRatio)
{
    const auto asset = testPatternIconAsset(code);
    if (!asset)
        return std::nullopt;
    // The patterns carry their own colours, so the tint colour is never used.
    return widgets::iconPixmap(assetIconName(*asset), Qt::black, testPatternIconSize, devicePixelRatio);
}

bool isControlKeyPressed()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

} // namespace panels
