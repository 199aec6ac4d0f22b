#include "panels/option_tables.h"

#include "l10n/app_localizations.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace panels {

namespace {

OptionTable fadeOptions(const QString &prefix)
{
    // Only these times exist on the projector; the first one switches the fade off.
    static constexpr double seconds[] = { 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 5.0, 7.0, 10.0 };
    OptionTable table;
    for (const double t : seconds) {
        const QString time = QString::number(t, 'f', 1);
        table.append({ prefix + time, t == 0.0 ? time + u"s (OFF)"_s : time + u's' });
    }
    return table;
}

} // namespace

const OptionTable &lensTypeOptions()
{
    // Listed by lens model; the codes are not in model order.
    static const OptionTable table {
        { u"VXX:LNEI1=+00001"_s, u"ET-D75LE6"_s },
        { u"VXX:LNEI1=+00002"_s, u"ET-D75LE10"_s },
        { u"VXX:LNEI1=+00003"_s, u"ET-D75LE20"_s },
        { u"VXX:LNEI1=+00004"_s, u"ET-D75LE30"_s },
        { u"VXX:LNEI1=+00005"_s, u"ET-D75LE40"_s },
        { u"VXX:LNEI1=+00009"_s, u"ET-D75LE50"_s },
        { u"VXX:LNEI1=+00006"_s, u"ET-D75LE8"_s },
        { u"VXX:LNEI1=+00007"_s, u"ET-D75LE95"_s },
        { u"VXX:LNEI1=+00008"_s, u"ET-D75LE90"_s },
    };
    return table;
}

const OptionTable &shutterFadeInOptions()
{
    static const OptionTable table = fadeOptions(u"VXX:SEFS1="_s);
    return table;
}

const OptionTable &shutterFadeOutOptions()
{
    static const OptionTable table = fadeOptions(u"VXX:SEFS2="_s);
    return table;
}

const OptionTable &inputQuickButtons()
{
    static const OptionTable table {
        { u"IIS:DVI"_s, u"DVI"_s },
        { u"IIS:HD1"_s, u"HDMI"_s },
        { u"IIS:SD1"_s, u"SDI"_s },
        { u"IIS:DL1"_s, u"DLINK"_s },
    };
    return table;
}

OptionTable pictureModeOptions(const l10n::AppLocalizations &messages)
{
    return {
        { u"VPM:DYN"_s, messages.dynamic() },
        { u"VPM:NAT"_s, messages.natural() },
        { u"VPM:STD"_s, messages.standard() },
        { u"VPM:CIN"_s, messages.cinema() },
        { u"VPM:GRA"_s, messages.graphic() },
        { u"VPM:DIC"_s, messages.dicomSim() },
        { u"VPM:USR"_s, messages.user() },
    };
}

OptionTable backColorOptions(const l10n::AppLocalizations &messages)
{
    return {
        { u"OBC:0"_s, messages.blue() },
        { u"OBC:1"_s, messages.black() },
        { u"OBC:2"_s, messages.userLogo() },
        { u"OBC:3"_s, messages.defaultLogo() },
    };
}

OptionTable startupLogoOptions(const l10n::AppLocalizations &messages)
{
    return {
        { u"MLO:0"_s, messages.turnOff() },
        { u"MLO:1"_s, messages.userLogo() },
        { u"MLO:2"_s, messages.defaultLogo() },
    };
}

OptionTable projectionMethodOptions(const l10n::AppLocalizations &messages)
{
    return {
        { u"OIL:0"_s, messages.frontDesk() },
        { u"OIL:1"_s, messages.rearDesk() },
        { u"OIL:2"_s, messages.frontCeiling() },
        { u"OIL:3"_s, messages.rearCeiling() },
        { u"OIL:4"_s, messages.frontAuto() },
        { u"OIL:5"_s, messages.rearAuto() },
    };
}

OptionTable testPatternOptions(const l10n::AppLocalizations &messages)
{
    return {
        { u"OTS:01"_s, messages.white() },
        { u"OTS:02"_s, messages.black() },
        { u"OTS:22"_s, messages.red() },
        { u"OTS:23"_s, messages.green() },
        { u"OTS:24"_s, messages.blue() },
        { u"OTS:28"_s, messages.cyan() },
        { u"OTS:29"_s, messages.magenta() },
        { u"OTS:30"_s, messages.yellow() },
        { u"OTS:05"_s, messages.window() },
        { u"OTS:06"_s, messages.reversedWindow() },
        { u"OTS:08"_s, messages.colorBarVert() },
        { u"OTS:51"_s, messages.colorBarHoriz() },
        { u"OTS:78"_s, messages.focus() },
        { u"OTS:59"_s, messages.aspectFrame() },
        { u"OTS:07"_s, messages.crossHatch() },
        { u"OTS:70"_s, messages.crossHatchRed() },
        { u"OTS:71"_s, messages.crossHatchGreen() },
        { u"OTS:72"_s, messages.crossHatchBlue() },
        { u"OTS:73"_s, messages.crossHatchCyan() },
        { u"OTS:74"_s, messages.crossHatchMagenta() },
        { u"OTS:75"_s, messages.crossHatchYellow() },
        { u"OTS:87"_s, messages.circle() },
    };
}

const QList<TestPatternIcon> &testPatternIcons()
{
    static const QList<TestPatternIcon> icons = [] {
        static constexpr std::pair<const char16_t *, const char16_t *> entries[] = {
            { u"OTS:01", u"tp_white" },
            { u"OTS:02", u"tp_black" },
            { u"OTS:22", u"tp_red" },
            { u"OTS:23", u"tp_green" },
            { u"OTS:24", u"tp_blue" },
            { u"OTS:28", u"tp_cyan" },
            { u"OTS:29", u"tp_magenta" },
            { u"OTS:30", u"tp_yellow" },
            { u"OTS:05", u"tp_window" },
            { u"OTS:06", u"tp_reversed_window" },
            { u"OTS:08", u"tp_colorbar_vert" },
            { u"OTS:51", u"tp_colorbar_horiz" },
            { u"OTS:78", u"tp_focus" },
            { u"OTS:59", u"tp_aspect_frame" },
            { u"OTS:07", u"tp_crosshatch" },
            { u"OTS:70", u"tp_crosshatch_red" },
            { u"OTS:71", u"tp_crosshatch_green" },
            { u"OTS:72", u"tp_crosshatch_blue" },
            { u"OTS:73", u"tp_crosshatch_cyan" },
            { u"OTS:74", u"tp_crosshatch_magenta" },
            { u"OTS:75", u"tp_crosshatch_yellow" },
            { u"OTS:87", u"tp_circle" },
        };
        QList<TestPatternIcon> list;
        for (const auto &[code, file] : entries) {
            list.append(
                { QString::fromUtf16(code), u"assets/icons/test_patterns/"_s + QString::fromUtf16(file) + u".svg"_s });
        }
        return list;
    }();
    return icons;
}

std::optional<QString> testPatternIconAsset(const QString &code)
{
    for (const TestPatternIcon &icon : testPatternIcons()) {
        if (icon.code == code)
            return icon.asset;
    }
    return std::nullopt;
}

bool isKnownTestPattern(const QString &code)
{
    return testPatternIconAsset(code).has_value();
}

std::optional<QString> optionName(const OptionTable &table, const QString &command)
{
    const auto it = std::find_if(
        table.cbegin(), table.cend(), [&](const CommandOption &option) { return option.command == command; });
    if (it == table.cend())
        return std::nullopt;
    return it->name;
}

} // namespace panels
