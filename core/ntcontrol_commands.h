#pragma once

#include <QString>

namespace panels {

// The fixed commands of the panel's buttons.
namespace commands {
inline constexpr auto powerOn = u"PON";
inline constexpr auto standby = u"POF";
inline constexpr auto shutterOpen = u"OSH:0";
inline constexpr auto shutterClose = u"OSH:1";
inline constexpr auto osdOn = u"OOS:1";
inline constexpr auto osdOff = u"OOS:0";
inline constexpr auto lensHome = u"VXX:LNSI1=+00001";
inline constexpr auto lensCalibrate = u"VXX:LNSI0=+00001";
inline constexpr auto testPatternOff = u"OTS:00";
inline constexpr auto quadPixelDriveOn = u"VXX:QPDI1=+00001";
inline constexpr auto quadPixelDriveOff = u"VXX:QPDI1=+00000";
} // namespace commands

// The lens items that the arrow pads drive; the value is the item digit of the command.
enum class LensItem : int { shiftHorizontal = 2, shiftVertical = 3, focus = 4, zoom = 5 };
enum class LensSpeed : int { slow = 0, normal = 1, fast = 2 };
enum class LensDirection { up, down, left, right };

// "VXX:LNSI<item>=+00<speed>0<direction>". On every item the up or right arrow is
// direction 0 and the down or left arrow direction 1 (focus near and zoom out are 1).
QString lensArrowCommand(LensItem item, LensSpeed speed, LensDirection direction);

// The asset of an arrow icon, e.g. "assets/icons/lens_shift/up_fast.svg".
QString lensArrowAsset(LensDirection direction, LensSpeed speed);

} // namespace panels
