#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>

// The words of NTCONTROL that this application speaks, written once: every screen, the OSC map,
// the scheduler and the dispatch build their commands from here.
namespace core::ntcontrol {

// Commands of fixed text.
inline constexpr QLatin1StringView powerOn { "PON" };
inline constexpr QLatin1StringView standby { "POF" };
inline constexpr QLatin1StringView shutterOpen { "OSH:0" };
inline constexpr QLatin1StringView shutterClose { "OSH:1" };
inline constexpr QLatin1StringView osdOn { "OOS:1" };
inline constexpr QLatin1StringView osdOff { "OOS:0" };
inline constexpr QLatin1StringView lensHome { "VXX:LNSI1=+00001" };
inline constexpr QLatin1StringView lensCalibrate { "VXX:LNSI0=+00001" };
inline constexpr QLatin1StringView testPatternOff { "OTS:00" };
inline constexpr QLatin1StringView quadPixelDriveOn { "VXX:QPDI1=+00001" };
inline constexpr QLatin1StringView quadPixelDriveOff { "VXX:QPDI1=+00000" };

// Commands that choose one of a family's settings: the prefix followed by the setting's code.
inline constexpr QLatin1StringView inputPrefix { "IIS:" };
inline constexpr QLatin1StringView testPatternPrefix { "OTS:" };
inline constexpr QLatin1StringView pictureModePrefix { "VPM:" };
// The numbered form of the picture mode, followed by a two-digit mode number.
inline constexpr QLatin1StringView pictureModeNumberPrefix { "VXX:PMDI0=+000" };
inline constexpr QLatin1StringView backColorPrefix { "OBC:" };
inline constexpr QLatin1StringView startupLogoPrefix { "MLO:" };
inline constexpr QLatin1StringView projectionMethodPrefix { "OIL:" };
// Followed by the seconds with one decimal ("1.5").
inline constexpr QLatin1StringView shutterFadeInPrefix { "VXX:SEFS1=" };
inline constexpr QLatin1StringView shutterFadeOutPrefix { "VXX:SEFS2=" };
// Followed by the lens's digit.
inline constexpr QLatin1StringView lensTypePrefix { "VXX:LNEI1=+0000" };

// `prefix` followed by `code`, e.g. "IIS:" and "HD1".
QString familyCommand(QLatin1StringView prefix, QStringView code);

// The input sources with their names, which are the same in every language.
struct InputSource {
    QLatin1StringView code;
    QLatin1StringView name;
};
inline constexpr std::array<InputSource, 7> inputSources { {
    { QLatin1StringView { "HD1" }, QLatin1StringView { "HDMI 1" } },
    { QLatin1StringView { "HD2" }, QLatin1StringView { "HDMI 2" } },
    { QLatin1StringView { "SD1" }, QLatin1StringView { "SDI 1" } },
    { QLatin1StringView { "SD2" }, QLatin1StringView { "SDI 2" } },
    { QLatin1StringView { "DL1" }, QLatin1StringView { "Digital Link" } },
    { QLatin1StringView { "DVI" }, QLatin1StringView { "DVI-D" } },
    { QLatin1StringView { "DP1" }, QLatin1StringView { "DisplayPort" } },
} };

// The lens motors; the value is the item digit of the command.
enum class LensItem : int { shiftHorizontal = 2, shiftVertical = 3, focus = 4, zoom = 5 };
enum class LensSpeed : int { slow = 0, normal = 1, fast = 2 };
enum class LensDirection { up, down, left, right };

// "VXX:LNSI<item>=+00<speed>0<direction>". On every item up or right is direction 0 and down
// or left direction 1 (focus near and zoom out are 1).
QString lensCommand(LensItem item, LensSpeed speed, LensDirection direction);

// Queries.
inline constexpr QLatin1StringView identifyQuery { "QID" };
inline constexpr QLatin1StringView shutterQuery { "QSH" };

// The status read: the keys of the map in their order and the query that fills each.
struct StatusQuery {
    QLatin1StringView key;
    QLatin1StringView command;
};
inline constexpr std::array<StatusQuery, 11> statusQueries { {
    { QLatin1StringView { "modelName" }, identifyQuery },
    { QLatin1StringView { "serialNumber" }, QLatin1StringView { "QSN" } },
    { QLatin1StringView { "power" }, QLatin1StringView { "QPW" } },
    { QLatin1StringView { "shutter" }, shutterQuery },
    { QLatin1StringView { "input" }, QLatin1StringView { "QIN" } },
    { QLatin1StringView { "signal" }, QLatin1StringView { "QVX:NSGS1" } },
    { QLatin1StringView { "runtime" }, QLatin1StringView { "QVX:RTMS1" } },
    { QLatin1StringView { "intakeTemp" }, QLatin1StringView { "QTM:0" } },
    { QLatin1StringView { "exhaustTemp" }, QLatin1StringView { "QTM:1" } },
    { QLatin1StringView { "acVoltage" }, QLatin1StringView { "QVX:VMOI2" } },
    { QLatin1StringView { "errors" }, QLatin1StringView { "QVX:ERRS2" } },
} };

} // namespace core::ntcontrol
