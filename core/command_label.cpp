#include "core/command_label.h"

#include <array>

using namespace Qt::StringLiterals;

namespace core {
namespace {

enum class Match { exact, prefix };

struct LabelRule {
    Match match;
    QLatin1StringView command;
    QLatin1StringView key;
    QLatin1StringView inputName; // the "name" value of the input labels
    bool carriesCode = false; // the text after "IIS:" becomes the "code" value
};

using L = QLatin1StringView;

// The first rule that fits wins: the known input codes must come before the "IIS:" catch-all.
constexpr std::array rules {
    LabelRule { Match::exact, L("PON"), L("cmdLabelPowerOn"), {} },
    LabelRule { Match::exact, L("POF"), L("cmdLabelPowerStandby"), {} },
    LabelRule { Match::exact, L("OSH:0"), L("cmdLabelShutterOpen"), {} },
    LabelRule { Match::exact, L("OSH:1"), L("cmdLabelShutterClose"), {} },
    LabelRule { Match::exact, L("OOS:1"), L("cmdLabelOsdOn"), {} },
    LabelRule { Match::exact, L("OOS:0"), L("cmdLabelOsdOff"), {} },
    LabelRule { Match::exact, L("IIS:HD1"), L("cmdLabelInput"), L("HDMI 1") },
    LabelRule { Match::exact, L("IIS:HD2"), L("cmdLabelInput"), L("HDMI 2") },
    LabelRule { Match::exact, L("IIS:SD1"), L("cmdLabelInput"), L("SDI 1") },
    LabelRule { Match::exact, L("IIS:SD2"), L("cmdLabelInput"), L("SDI 2") },
    LabelRule { Match::exact, L("IIS:DL1"), L("cmdLabelInput"), L("Digital Link") },
    LabelRule { Match::exact, L("IIS:DVI"), L("cmdLabelInput"), L("DVI-D") },
    LabelRule { Match::exact, L("IIS:DP1"), L("cmdLabelInput"), L("DisplayPort") },
    LabelRule { Match::exact, L("OTS:00"), L("cmdLabelTestPatternOff"), {} },
    LabelRule { Match::exact, L("OTS:01"), L("cmdLabelTestPatternWhite"), {} },
    LabelRule { Match::exact, L("OTS:02"), L("cmdLabelTestPatternBlack"), {} },
    LabelRule { Match::exact, L("VXX:QPDI1=+00001"), L("cmdLabelQuadPixelOn"), {} },
    LabelRule { Match::exact, L("VXX:QPDI1=+00000"), L("cmdLabelQuadPixelOff"), {} },
    LabelRule { Match::exact, L("VXX:LNSI1=+00001"), L("cmdLabelLensHome"), {} },
    LabelRule { Match::exact, L("VXX:LNSI0=+00001"), L("cmdLabelLensCalibration"), {} },
    LabelRule { Match::prefix, L("VXX:LNSI3"), L("cmdLabelLensShiftV"), {} },
    LabelRule { Match::prefix, L("VXX:LNSI2"), L("cmdLabelLensShiftH"), {} },
    LabelRule { Match::prefix, L("VXX:LNSI4"), L("cmdLabelFocusAdjust"), {} },
    LabelRule { Match::prefix, L("VXX:LNSI5"), L("cmdLabelZoomAdjust"), {} },
    LabelRule { Match::prefix, L("IIS:"), L("cmdLabelInputRaw"), {}, true },
    LabelRule { Match::prefix, L("OTS:"), L("cmdLabelTestPattern"), {} },
    LabelRule { Match::prefix, L("VPM:"), L("cmdLabelPictureMode"), {} },
    LabelRule { Match::prefix, L("VXX:SEFS1"), L("cmdLabelShutterFadeIn"), {} },
    LabelRule { Match::prefix, L("VXX:SEFS2"), L("cmdLabelShutterFadeOut"), {} },
    LabelRule { Match::prefix, L("VXX:PMDI"), L("cmdLabelPictureMode"), {} },
    LabelRule { Match::prefix, L("OBC:"), L("cmdLabelBackColor"), {} },
    LabelRule { Match::prefix, L("MLO:"), L("cmdLabelStartupLogo"), {} },
    LabelRule { Match::prefix, L("OIL:"), L("cmdLabelProjectionMethod"), {} },
    LabelRule { Match::prefix, L("VXX:LNEI"), L("cmdLabelLensType"), {} },
};

bool fits(const LabelRule &rule, QStringView command)
{
    return rule.match == Match::exact ? command == rule.command : command.startsWith(rule.command);
}

} // namespace

LogMessage commandLabel(QStringView command)
{
    for (const LabelRule &rule : rules) {
        if (!fits(rule, command))
            continue;
        LogMessage label { QString(rule.key), {} };
        if (!rule.inputName.isEmpty())
            label.params.insert(u"name"_s, QString(rule.inputName));
        else if (rule.carriesCode)
            label.params.insert(u"code"_s, command.mid(rule.command.size()).toString());
        return label;
    }
    return LogMessage { u"raw"_s, { { u"text"_s, command.toString() } } };
}

} // namespace core
