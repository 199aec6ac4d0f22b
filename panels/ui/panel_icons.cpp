/*
 * Turns lens directions, speeds and test pattern codes into icon names and pictures, and reads the
 * Control key. Asset paths go through assetIconName before they reach the icon functions.
 */
#include "panels/ui/panel_icons.h"

#include "panels/option_tables.h"
#include "widgets/icons.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace panels {

QString lensArrowAsset(core::ntcontrol::LensDirection direction, core::ntcontrol::LensSpeed speed)
{
    // Both tables are indexed by enum value, so their order must follow the enums.
    static const QString directions[] = { u"up"_s, u"down"_s, u"left"_s, u"right"_s };
    static const QString speeds[] = { u"slow"_s, u"normal"_s, u"fast"_s };
    return u"assets/icons/lens_shift/"_s + directions[int(direction)] + u'_' + speeds[int(speed)] + u".svg"_s;
}

QString assetIconName(const QString &assetPath)
{
    QString name = assetPath;
    if (name.startsWith(u"assets/icons/"_s))
        name.remove(0, qsizetype(std::char_traits<char16_t>::length(u"assets/icons/")));
    // A path without the prefix or the suffix keeps that end as it is.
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
