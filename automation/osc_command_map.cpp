#include "automation/osc_command_map.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace automation {

namespace {

using Family = OscCommandFamily;

// A lens motor value: the middle digit is the speed (slow 0, normal 1, fast 2), the last the
// direction.
void addLensMotor(QList<OscCommand> &map, const QString &path, int item, int direction, Family family)
{
    const QString speeds[] = { u"slow"_s, u"normal"_s, u"fast"_s };
    for (int speed = 0; speed < 3; ++speed) {
        map.append({ path + u'/' + speeds[speed],
            u"VXX:LNSI"_s + QString::number(item) + u"=+00"_s + QString::number(speed) + u'0'
                + QString::number(direction),
            family });
    }
}

void addNumbered(QList<OscCommand> &map, const QString &prefix, const QString &commandPrefix,
    std::initializer_list<QString> names, Family family)
{
    int position = 0;
    for (const QString &name : names)
        map.append({ prefix + name, commandPrefix + QString::number(position++), family });
}

QList<OscCommand> buildMap()
{
    QList<OscCommand> map;
    map.append({ u"power/on"_s, u"PON"_s, Family::power });
    map.append({ u"power/off"_s, u"POF"_s, Family::power });
    map.append({ u"shutter/open"_s, u"OSH:0"_s, Family::shutter });
    map.append({ u"shutter/close"_s, u"OSH:1"_s, Family::shutter });
    map.append({ u"osd/on"_s, u"OOS:1"_s, Family::osd });
    map.append({ u"osd/off"_s, u"OOS:0"_s, Family::osd });

    const std::pair<QString, QString> inputs[] = {
        { u"hdmi1"_s, u"HD1"_s },
        { u"hdmi2"_s, u"HD2"_s },
        { u"sdi1"_s, u"SD1"_s },
        { u"sdi2"_s, u"SD2"_s },
        { u"digital-link"_s, u"DL1"_s },
        { u"dvi-d"_s, u"DVI"_s },
        { u"displayport"_s, u"DP1"_s },
    };
    for (const auto &[name, code] : inputs)
        map.append({ u"input/"_s + name, u"IIS:"_s + code, Family::input });

    addLensMotor(map, u"lens/shift/up"_s, 3, 0, Family::lensShift);
    addLensMotor(map, u"lens/shift/down"_s, 3, 1, Family::lensShift);
    addLensMotor(map, u"lens/shift/left"_s, 2, 1, Family::lensShift);
    addLensMotor(map, u"lens/shift/right"_s, 2, 0, Family::lensShift);
    map.append({ u"lens/home"_s, u"VXX:LNSI1=+00001"_s, Family::lensShift });
    map.append({ u"lens/calibration"_s, u"VXX:LNSI0=+00001"_s, Family::lensShift });
    addLensMotor(map, u"focus/near"_s, 4, 1, Family::focus);
    addLensMotor(map, u"focus/far"_s, 4, 0, Family::focus);
    addLensMotor(map, u"zoom/in"_s, 5, 0, Family::zoom);
    addLensMotor(map, u"zoom/out"_s, 5, 1, Family::zoom);

    const std::pair<QString, QString> patterns[] = {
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
    };
    for (const auto &[name, code] : patterns)
        map.append({ u"testpattern/"_s + name, u"OTS:"_s + code, Family::testPattern });

    const std::pair<QString, QString> pictureModes[] = {
        { u"dynamic"_s, u"01"_s },
        { u"natural"_s, u"02"_s },
        { u"standard"_s, u"03"_s },
        { u"cinema"_s, u"04"_s },
        { u"graphic"_s, u"06"_s },
        { u"dicom-sim"_s, u"07"_s },
        { u"rec709"_s, u"12"_s },
        { u"user"_s, u"14"_s },
    };
    for (const auto &[name, code] : pictureModes)
        map.append({ u"picture-mode/"_s + name, u"VXX:PMDI0=+000"_s + code, Family::pictureMode });

    addNumbered(map, u"back-color/"_s, u"OBC:"_s, { u"blue"_s, u"black"_s, u"user-logo"_s, u"default-logo"_s },
        Family::backColor);
    addNumbered(
        map, u"startup-logo/"_s, u"MLO:"_s, { u"off"_s, u"user-logo"_s, u"default-logo"_s }, Family::startupLogo);
    addNumbered(map, u"projection/"_s, u"OIL:"_s,
        { u"front-desk"_s, u"rear-desk"_s, u"front-ceiling"_s, u"rear-ceiling"_s, u"front-auto"_s, u"rear-auto"_s },
        Family::projection);

    // The path keeps the operator's short form ("1.5", "10"); the command always has one decimal.
    const double fadeSeconds[] = { 0, 0.5, 1, 1.5, 2, 3, 5, 7, 10 };
    for (const auto &[prefix, item] :
        { std::pair { u"shutter-fade-in/"_s, 1 }, std::pair { u"shutter-fade-out/"_s, 2 } }) {
        for (const double seconds : fadeSeconds) {
            map.append({ prefix + QString::number(seconds), u"VXX:SEFS%1=%2"_s.arg(item).arg(seconds, 0, 'f', 1),
                Family::shutter });
        }
    }

    map.append({ u"quad-pixel/on"_s, u"VXX:QPDI1=+00001"_s, Family::quadPixel });
    map.append({ u"quad-pixel/off"_s, u"VXX:QPDI1=+00000"_s, Family::quadPixel });
    return map;
}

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

const QList<OscCommand> &oscCommandMap()
{
    static const QList<OscCommand> map = buildMap();
    return map;
}

std::optional<QString> oscCommandFor(QStringView path)
{
    const auto &index = commandIndex();
    const auto found = index.constFind(path.toString());
    if (found == index.cend())
        return std::nullopt;
    return *found;
}

} // namespace automation
