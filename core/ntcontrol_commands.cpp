#include "panels/control_commands.h"

using namespace Qt::StringLiterals;

namespace panels {

QString lensArrowCommand(LensItem item, LensSpeed speed, LensDirection direction)
{
    const int directionDigit = direction == LensDirection::up || direction == LensDirection::right ? 0 : 1;
    return u"VXX:LNSI"_s + QString::number(int(item)) + u"=+00"_s + QString::number(int(speed)) + u'0'
        + QString::number(directionDigit);
}

QString lensArrowAsset(LensDirection direction, LensSpeed speed)
{
    static const QString directions[] = { u"up"_s, u"down"_s, u"left"_s, u"right"_s };
    static const QString speeds[] = { u"slow"_s, u"normal"_s, u"fast"_s };
    return u"assets/icons/lens_shift/"_s + directions[int(direction)] + u'_' + speeds[int(speed)] + u".svg"_s;
}

} // namespace panels
