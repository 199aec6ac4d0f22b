/*
 * Turns a raw command text into a message key with parameters by trying fixed rules in stages,
 * where the first hit wins. Exact rules go first, then the listed input sources, then the prefix
 * rules; a text that none of them takes comes back whole under the "raw" key. The tables are
 * constant and nothing is kept between calls, so the result depends on the command alone.
 */
#include "core/command_label.h"

#include "core/ntcontrol_commands.h"

#include <array>

using namespace Qt::StringLiterals;

namespace core {
namespace {

enum class Match { exact, prefix };

struct LabelRule {
    Match match;
    QLatin1StringView command;
    QLatin1StringView key;
    bool carriesCode = false; // the text after "IIS:" becomes the "code" value
};

using L = QLatin1StringView;
namespace nt = ntcontrol;

// Every exact rule comes before every prefix rule, and the known input sources (which are
// matched between the two) before the "IIS:" catch-all.
constexpr std::array exactRules {
    LabelRule { Match::exact, nt::powerOn, L("cmdLabelPowerOn") },
    LabelRule { Match::exact, nt::standby, L("cmdLabelPowerStandby") },
    LabelRule { Match::exact, nt::shutterOpen, L("cmdLabelShutterOpen") },
    LabelRule { Match::exact, nt::shutterClose, L("cmdLabelShutterClose") },
    LabelRule { Match::exact, nt::osdOn, L("cmdLabelOsdOn") },
    LabelRule { Match::exact, nt::osdOff, L("cmdLabelOsdOff") },
    LabelRule { Match::exact, nt::testPatternOff, L("cmdLabelTestPatternOff") },
    LabelRule { Match::exact, L("OTS:01"), L("cmdLabelTestPatternWhite") },
    LabelRule { Match::exact, L("OTS:02"), L("cmdLabelTestPatternBlack") },
    LabelRule { Match::exact, nt::quadPixelDriveOn, L("cmdLabelQuadPixelOn") },
    LabelRule { Match::exact, nt::quadPixelDriveOff, L("cmdLabelQuadPixelOff") },
    LabelRule { Match::exact, nt::lensHome, L("cmdLabelLensHome") },
    LabelRule { Match::exact, nt::lensCalibrate, L("cmdLabelLensCalibration") },
};

// Tried from top to bottom, so if one prefix begins with another, the longer one has to stand
// first or it is never reached.
constexpr std::array prefixRules {
    LabelRule { Match::prefix, L("VXX:LNSI3"), L("cmdLabelLensShiftV") },
    LabelRule { Match::prefix, L("VXX:LNSI2"), L("cmdLabelLensShiftH") },
    LabelRule { Match::prefix, L("VXX:LNSI4"), L("cmdLabelFocusAdjust") },
    LabelRule { Match::prefix, L("VXX:LNSI5"), L("cmdLabelZoomAdjust") },
    LabelRule { Match::prefix, nt::inputPrefix, L("cmdLabelInputRaw"), true },
    LabelRule { Match::prefix, nt::testPatternPrefix, L("cmdLabelTestPattern") },
    LabelRule { Match::prefix, nt::pictureModePrefix, L("cmdLabelPictureMode") },
    LabelRule { Match::prefix, L("VXX:SEFS1"), L("cmdLabelShutterFadeIn") },
    LabelRule { Match::prefix, L("VXX:SEFS2"), L("cmdLabelShutterFadeOut") },
    LabelRule { Match::prefix, L("VXX:PMDI"), L("cmdLabelPictureMode") },
    LabelRule { Match::prefix, nt::backColorPrefix, L("cmdLabelBackColor") },
    LabelRule { Match::prefix, nt::startupLogoPrefix, L("cmdLabelStartupLogo") },
    LabelRule { Match::prefix, nt::projectionMethodPrefix, L("cmdLabelProjectionMethod") },
    LabelRule { Match::prefix, L("VXX:LNEI"), L("cmdLabelLensType") },
};

// A prefix rule also fits a command that is nothing but the prefix. Both comparisons are
// case-sensitive.
bool fits(const LabelRule &rule, QStringView command)
{
    return rule.match == Match::exact ? command == rule.command : command.startsWith(rule.command);
}

LogMessage labelFor(const LabelRule &rule, QStringView command)
{
    LogMessage label { QString(rule.key), {} };
    // What follows the matched prefix is passed on untouched; a command that ends at the prefix
    // gives an empty "code".
    if (rule.carriesCode)
        label.params.insert(u"code"_s, command.mid(rule.command.size()).toString());
    return label;
}

} // namespace

LogMessage commandLabel(QStringView command)
{
    // Must run before the prefix rules: "OTS:01" gets its white pattern label here, before the
    // general test pattern rule can claim it.
    for (const LabelRule &rule : exactRules) {
        if (fits(rule, command))
            return labelFor(rule, command);
    }
    if (command.startsWith(ntcontrol::inputPrefix)) {
        const QStringView code = command.mid(ntcontrol::inputPrefix.size());
        // The whole rest of the command must equal a listed code, so a listed code with extra
        // characters after it does not match. An unlisted code falls through to the input rule in
        // prefixRules, which shows the code instead of a name.
        for (const ntcontrol::InputSource &source : ntcontrol::inputSources) {
            if (code == source.code)
                return LogMessage { u"cmdLabelInput"_s, { { u"name"_s, QString(source.name) } } };
        }
    }
    for (const LabelRule &rule : prefixRules) {
        if (fits(rule, command))
            return labelFor(rule, command);
    }
    return LogMessage { u"raw"_s, { { u"text"_s, command.toString() } } };
}

} // namespace core
