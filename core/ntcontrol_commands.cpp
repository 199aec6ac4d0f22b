/*
 * Builds command text by joining a prefix to an unchecked code, or by filling in the digits of a
 * lens move.
 */
#include "core/ntcontrol_commands.h"

using namespace Qt::StringLiterals;

namespace core::ntcontrol {

QString familyCommand(QLatin1StringView prefix, QStringView code)
{
    QString command(prefix);
    command.append(code);
    return command;
}

QString lensCommand(LensItem item, LensSpeed speed, LensDirection direction)
{
    const int directionDigit = direction == LensDirection::up || direction == LensDirection::right ? 0 : 1;
    // Focus (4), fast (2) and down (1) give "VXX:LNSI4=+00201".
    return u"VXX:LNSI"_s + QString::number(int(item)) + u"=+00"_s + QString::number(int(speed)) + u'0'
        + QString::number(directionDigit);
}

} // namespace core::ntcontrol
