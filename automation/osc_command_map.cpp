/*
 * Maps OSC paths to projector commands. buildMap fills one list in a fixed order, using small
 * helpers for groups of paths that share a prefix, and oscCommandMap builds that list on first use
 * and keeps it. Lookups go through a hash made once from the same list, so a path added in
 * buildMap is found by oscCommandFor with no second table to update.
 */
#include "automation/osc_command_map.h"

#include "core/ntcontrol_commands.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace automation {

namespace {

using Family = OscCommandFamily;
namespace nt = core::ntcontrol;

// The three speeds of one lens motor: "<path>/slow", "/normal" and "/fast".
void addLensMotor(
    QList<OscCommand> &map, const QString &path, nt::LensItem item, nt::LensDirection direction, Family family)
{
    // With the path "focus/near" this yields "focus/near/slow", "focus/near/normal" and
    // "focus/near/fast", which differ only in the speed passed to lensCommand.
    const std::pair<QString, nt::LensSpeed> speeds[] = {
        { u"slow"_s, nt::LensSpeed::slow },
        { u"normal"_s, nt::LensSpeed::normal },
        { u"fast"_s, nt::LensSpeed::fast },
    };
    for (const auto &[name, speed] : speeds)
        map.append({ path + u'/' + name, nt::lensCommand(item, speed, direction), family });
}

// The code sent is the name's position, counted from 0, so the order of `names` is part of the
// protocol. Inserting or moving a name changes the command of those after it.
void addNumbered(QList<OscCommand> &map, const QString &prefix, QLatin1StringView commandPrefix,
    std::initializer_list<QString> names, Family family)
{
    int position = 0;
    for (const QString &name : names)
        map.append({ prefix + name, nt::familyCommand(commandPrefix, QString::number(position++)), family });
}

// For families whose codes do not simply count up from 0. Codes are text, so a leading zero as in
// "01" reaches the command intact.
void addCoded(QList<OscCommand> &map, const QString &prefix, QLatin1StringView commandPrefix,
    std::initializer_list<std::pair<QString, QString>> namesAndCodes, Family family)
{
    for (const auto &[name, code] : namesAndCodes)
        map.append({ prefix + name, nt::familyCommand(commandPrefix, code), family });
}

QList<OscCommand> buildMap()
{
    using nt::LensDirection;
    using nt::LensItem;
    QList<OscCommand> map;
    map.append({ u"power/on"_s, QString(nt::powerOn), Family::power });
    map.append({ u"power/off"_s, QString(nt::standby), Family::power });
    map.append({ u"shutter/open"_s, QString(nt::shutterOpen), Family::shutter });
    map.append({ u"shutter/close"_s, QString(nt::shutterClose), Family::shutter });
    map.append({ u"osd/on"_s, QString(nt::osdOn), Family::osd });
    map.append({ u"osd/off"_s, QString(nt::osdOff), Family::osd });

    addCoded(map, u"input/"_s, nt::inputPrefix,
        {
            { u"hdmi1"_s, u"HD1"_s },
            { u"hdmi2"_s, u"HD2"_s },
            { u"sdi1"_s, u"SD1"_s },
            { u"sdi2"_s, u"SD2"_s },
            { u"digital-link"_s, u"DL1"_s },
            { u"dvi-d"_s, u"DVI"_s },
            { u"displayport"_s, u"DP1"_s },
        },
        Family::input);

    // Up and down drive the same vertical item, left and right the horizontal one; only the
    // direction tells the two paths of a pair apart.
    addLensMotor(map, u"lens/shift/up"_s, LensItem::shiftVertical, LensDirection::up, Family::lensShift);
    addLensMotor(map, u"lens/shift/down"_s, LensItem::shiftVertical, LensDirection::down, Family::lensShift);
    addLensMotor(map, u"lens/shift/left"_s, LensItem::shiftHorizontal, LensDirection::left, Family::lensShift);
    addLensMotor(map, u"lens/shift/right"_s, LensItem::shiftHorizontal, LensDirection::right, Family::lensShift);
    map.append({ u"lens/home"_s, QString(nt::lensHome), Family::lensShift });
    map.append({ u"lens/calibration"_s, QString(nt::lensCalibrate), Family::lensShift });
    // Focus and zoom use the left and right directions too. Near and out are left, far and in are
    // right, so the first line of each pair has the opposite direction to the other's.
    addLensMotor(map, u"focus/near"_s, LensItem::focus, LensDirection::left, Family::focus);
    addLensMotor(map, u"focus/far"_s, LensItem::focus, LensDirection::right, Family::focus);
    addLensMotor(map, u"zoom/in"_s, LensItem::zoom, LensDirection::right, Family::zoom);
    addLensMotor(map, u"zoom/out"_s, LensItem::zoom, LensDirection::left, Family::zoom);

    // The codes follow no order that could be derived from the names, so each pair has to be kept
    // together when entries are moved.
    addCoded(map, u"testpattern/"_s, nt::testPatternPrefix,
        {
            { u"off"_s, u"00"_s },
            { u"white"_s, u"01"_s },
            { u"black"_s, u"02"_s },
            { u"red"_s, u"22"_s },
            { u"green"_s, u"23"_s },
            { u"blue"_s, u"24"_s },
            { u"cyan"_s, u"28"_s },
            { u"magenta"_s, u"29"_s },
            { u"yellow"_s, u"30"_s },
            { u"window"_s, u"05"_s },
            { u"reversed-window"_s, u"06"_s },
            { u"color-bars-vertical"_s, u"08"_s },
            { u"color-bars-horizontal"_s, u"51"_s },
            { u"focus"_s, u"78"_s },
            { u"aspect-frame"_s, u"59"_s },
            { u"cross-hatch"_s, u"07"_s },
            { u"cross-hatch-red"_s, u"70"_s },
            { u"cross-hatch-green"_s, u"71"_s },
            { u"cross-hatch-blue"_s, u"72"_s },
            { u"cross-hatch-cyan"_s, u"73"_s },
            { u"cross-hatch-magenta"_s, u"74"_s },
            { u"cross-hatch-yellow"_s, u"75"_s },
            { u"circle"_s, u"87"_s },
        },
        Family::testPattern);

    // Numbers are skipped here, for example from 04 to 06, so these codes cannot come from
    // positions.
    addCoded(map, u"picture-mode/"_s, nt::pictureModeNumberPrefix,
        {
            { u"dynamic"_s, u"01"_s },
            { u"natural"_s, u"02"_s },
            { u"standard"_s, u"03"_s },
            { u"cinema"_s, u"04"_s },
            { u"graphic"_s, u"06"_s },
            { u"dicom-sim"_s, u"07"_s },
            { u"rec709"_s, u"12"_s },
            { u"user"_s, u"14"_s },
        },
        Family::pictureMode);

    // Blue is 0, black 1, user-logo 2 and default-logo 3. The startup logos below count
    // separately, so there user-logo is 1 and default-logo 2.
    addNumbered(map, u"back-color/"_s, nt::backColorPrefix,
        { u"blue"_s, u"black"_s, u"user-logo"_s, u"default-logo"_s }, Family::backColor);
    addNumbered(map, u"startup-logo/"_s, nt::startupLogoPrefix, { u"off"_s, u"user-logo"_s, u"default-logo"_s },
        Family::startupLogo);
    addNumbered(map, u"projection/"_s, nt::projectionMethodPrefix,
        { u"front-desk"_s, u"rear-desk"_s, u"front-ceiling"_s, u"rear-ceiling"_s, u"front-auto"_s, u"rear-auto"_s },
        Family::projection);

    // The path keeps the operator's short form ("1.5", "10"); the command always has one decimal.
    const double fadeSeconds[] = { 0, 0.5, 1, 1.5, 2, 3, 5, 7, 10 };
    for (const auto &[prefix, commandPrefix] : { std::pair { u"shutter-fade-in/"_s, nt::shutterFadeInPrefix },
             std::pair { u"shutter-fade-out/"_s, nt::shutterFadeOutPrefix } }) {
        // For 10 seconds the path ends in "10" and the command carries "10.0"; for 0 they are "0"
        // and "0.0". Both fades get the same nine steps, and a duration outside this list has no
        // path.
        for (const double seconds : fadeSeconds) {
            map.append({ prefix + QString::number(seconds),
                nt::familyCommand(commandPrefix, QString::number(seconds, 'f', 1)), Family::shutter });
        }
    }

    map.append({ u"quad-pixel/on"_s, QString(nt::quadPixelDriveOn), Family::quadPixel });
    map.append({ u"quad-pixel/off"_s, QString(nt::quadPixelDriveOff), Family::quadPixel });
    return map;
}

// Built on the first lookup and only read afterwards. It keeps path and command but not the
// family. Paths must be unique: of two equal ones, the later entry would win here while both
// stayed in the list.
const QHash<QString, QString> &commandIndex()
{
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> byPath;
        for (const OscCommand &entry : oscCommandMap())
            byPath.insert(entry.path, entry.command);
        return byPath;
    }();
    return index;
}

} // namespace

// The reference stays valid until the program's static objects are destroyed, and each caller gets
// the same list.
const QList<OscCommand> &oscCommandMap()
{
    static const QList<OscCommand> map = buildMap();
    return map;
}

// The match is exact and case-sensitive, and paths are stored without a leading slash: "power/on"
// is found, "/power/on" and "shutter-fade-in/1.50" are not. An unknown path gives nothing, not an
// empty command.
std::optional<QString> oscCommandFor(QStringView path)
{
    const auto &index = commandIndex();
    const auto found = index.constFind(path.toString());
    if (found == index.cend())
        return std::nullopt;
    return *found;
}

} // namespace automation
