/*
 * Pairs the projector's setting codes with the names shown for them, as menus of complete
 * commands. The builders pass their codes through family or fadeOptions, which call command for
 * the full text, so lookups compare whole commands, not bare codes. Tables with fixed names are
 * built once, on first use, and returned by reference; those named from the message catalogue are
 * built anew on each call and returned by value. The test pattern icons form a second table keyed
 * by the same commands, and an entry there decides whether a pattern is known.
 */
#include "panels/option_tables.h"

#include "core/ntcontrol_commands.h"
#include "l10n/app_localizations.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace panels {

namespace {

namespace ntcontrol = core::ntcontrol;

QString command(QLatin1StringView prefix, QStringView code)
{
    // The defaults of the panel state go through the same familyCommand, so their text equals that
    // of an entry built here.
    return ntcontrol::familyCommand(prefix, code);
}

// One family's settings: each code becomes the complete command.
OptionTable family(QLatin1StringView prefix, std::initializer_list<std::pair<QStringView, QString>> codesAndNames)
{
    OptionTable table;
    for (const auto &[code, name] : codesAndNames)
        table.append({ command(prefix, code), name });
    return table;
}

OptionTable fadeOptions(QLatin1StringView prefix)
{
    // Only these times exist on the projector; the first one switches the fade off.
    static constexpr double seconds[] = { 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 5.0, 7.0, 10.0 };
    OptionTable table;
    for (const double t : seconds) {
        // One decimal is fixed because the text is both the code and part of the name: 0 becomes
        // 0.0 and is shown as 0.0s (OFF), 2 becomes 2.0 and is shown as 2.0s. The panel state
        // starts with the fade code 0.0, which would match no entry if this wrote 0.
        const QString time = QString::number(t, 'f', 1);
        table.append({ command(prefix, time), t == 0.0 ? time + u"s (OFF)"_s : time + u's' });
    }
    return table;
}

} // namespace

const OptionTable &lensTypeOptions()
{
    // Listed by lens model; the codes are not in model order.
    static const OptionTable table = family(ntcontrol::lensTypePrefix,
        {
            { u"1", u"ET-D75LE6"_s },
            { u"2", u"ET-D75LE10"_s },
            { u"3", u"ET-D75LE20"_s },
            { u"4", u"ET-D75LE30"_s },
            { u"5", u"ET-D75LE40"_s },
            { u"9", u"ET-D75LE50"_s },
            { u"6", u"ET-D75LE8"_s },
            { u"7", u"ET-D75LE95"_s },
            { u"8", u"ET-D75LE90"_s },
        });
    return table;
}

const OptionTable &shutterFadeInOptions()
{
    static const OptionTable table = fadeOptions(ntcontrol::shutterFadeInPrefix);
    return table;
}

const OptionTable &shutterFadeOutOptions()
{
    static const OptionTable table = fadeOptions(ntcontrol::shutterFadeOutPrefix);
    return table;
}

const OptionTable &inputQuickButtons()
{
    // The label can differ from the code: HD1 is shown as HDMI and SD1 as SDI.
    static const OptionTable table = family(ntcontrol::inputPrefix,
        {
            { u"DVI", u"DVI"_s },
            { u"HD1", u"HDMI"_s },
            { u"SD1", u"SDI"_s },
            { u"DL1", u"DLINK"_s },
        });
    return table;
}

OptionTable pictureModeOptions(const l10n::AppLocalizations &messages)
{
    // Not kept in a static, because the names follow the catalogue passed in; a static table would
    // keep the language of its first call.
    return family(ntcontrol::pictureModePrefix,
        {
            { u"DYN", messages.dynamic() },
            { u"NAT", messages.natural() },
            { u"STD", messages.standard() },
            { u"CIN", messages.cinema() },
            { u"GRA", messages.graphic() },
            { u"DIC", messages.dicomSim() },
            { u"USR", messages.user() },
        });
}

OptionTable backColorOptions(const l10n::AppLocalizations &messages)
{
    // The codes hold for this family alone: the user logo is 2 here but 1 among the startup logos.
    return family(ntcontrol::backColorPrefix,
        {
            { u"0", messages.blue() },
            { u"1", messages.black() },
            { u"2", messages.userLogo() },
            { u"3", messages.defaultLogo() },
        });
}

OptionTable startupLogoOptions(const l10n::AppLocalizations &messages)
{
    return family(ntcontrol::startupLogoPrefix,
        {
            { u"0", messages.turnOff() },
            { u"1", messages.userLogo() },
            { u"2", messages.defaultLogo() },
        });
}

OptionTable projectionMethodOptions(const l10n::AppLocalizations &messages)
{
    return family(ntcontrol::projectionMethodPrefix,
        {
            { u"0", messages.frontDesk() },
            { u"1", messages.rearDesk() },
            { u"2", messages.frontCeiling() },
            { u"3", messages.rearCeiling() },
            { u"4", messages.frontAuto() },
            { u"5", messages.rearAuto() },
        });
}

OptionTable testPatternOptions(const l10n::AppLocalizations &messages)
{
    // The codes stand in menu order, not in numeric order. The list has to match testPatternIcons
    // code for code: a pattern entered only here would have no icon, and as a favourite it would
    // be dropped when the file is read again.
    return family(ntcontrol::testPatternPrefix,
        {
            { u"01", messages.white() },
            { u"02", messages.black() },
            { u"22", messages.red() },
            { u"23", messages.green() },
            { u"24", messages.blue() },
            { u"28", messages.cyan() },
            { u"29", messages.magenta() },
            { u"30", messages.yellow() },
            { u"05", messages.window() },
            { u"06", messages.reversedWindow() },
            { u"08", messages.colorBarVert() },
            { u"51", messages.colorBarHoriz() },
            { u"78", messages.focus() },
            { u"59", messages.aspectFrame() },
            { u"07", messages.crossHatch() },
            { u"70", messages.crossHatchRed() },
            { u"71", messages.crossHatchGreen() },
            { u"72", messages.crossHatchBlue() },
            { u"73", messages.crossHatchCyan() },
            { u"74", messages.crossHatchMagenta() },
            { u"75", messages.crossHatchYellow() },
            { u"87", messages.circle() },
        });
}

const QList<TestPatternIcon> &testPatternIcons()
{
    static const QList<TestPatternIcon> icons = [] {
        static constexpr std::pair<const char16_t *, const char16_t *> entries[] = {
            { u"01", u"tp_white" },
            { u"02", u"tp_black" },
            { u"22", u"tp_red" },
            { u"23", u"tp_green" },
            { u"24", u"tp_blue" },
            { u"28", u"tp_cyan" },
            { u"29", u"tp_magenta" },
            { u"30", u"tp_yellow" },
            { u"05", u"tp_window" },
            { u"06", u"tp_reversed_window" },
            { u"08", u"tp_colorbar_vert" },
            { u"51", u"tp_colorbar_horiz" },
            { u"78", u"tp_focus" },
            { u"59", u"tp_aspect_frame" },
            { u"07", u"tp_crosshatch" },
            { u"70", u"tp_crosshatch_red" },
            { u"71", u"tp_crosshatch_green" },
            { u"72", u"tp_crosshatch_blue" },
            { u"73", u"tp_crosshatch_cyan" },
            { u"74", u"tp_crosshatch_magenta" },
            { u"75", u"tp_crosshatch_yellow" },
            { u"87", u"tp_circle" },
        };
        QList<TestPatternIcon> list;
        for (const auto &[code, file] : entries) {
            // The key is the complete command, and the file name gets its folder and ending here:
            // tp_white becomes assets/icons/test_patterns/tp_white.svg.
            list.append({ command(ntcontrol::testPatternPrefix, QStringView(code)),
                u"assets/icons/test_patterns/"_s + QString::fromUtf16(file) + u".svg"_s });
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
    // Being known means having an icon entry, so the favourites file is checked against the icon
    // table and not against the translated menu.
    return testPatternIconAsset(code).has_value();
}

std::optional<QString> optionName(const OptionTable &table, const QString &command)
{
    // The parameter hides the helper of the same name in this function. The first match wins, and
    // the name is copied out, so the result outlives a temporary table.
    const auto it = std::find_if(
        table.cbegin(), table.cend(), [&](const CommandOption &option) { return option.command == command; });
    if (it == table.cend())
        return std::nullopt;
    return it->name;
}

} // namespace panels
