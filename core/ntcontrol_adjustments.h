#pragma once

#include <QAnyStringView>
#include <QLatin1StringView>
#include <QString>

#include <array>

// The words of the light output, colour and geometry settings of one projector.
namespace core::ntcontrol {

// Extended items: "QVX:<item>" reads one (the reply is "<item>=<value>"),
// "VXX:<item>=<value>" sets it.
QString extendedQuery(QAnyStringView item);
QString extendedSet(QAnyStringView item, QAnyStringView value);
// Short settings: "<word>:<value>", e.g. "VHR:128" or "OTE:10".
QString shortSet(QAnyStringView word, QAnyStringView value);

namespace light {
inline constexpr QLatin1StringView operatingMode { "OPEI1" };
inline constexpr QLatin1StringView lightOutput { "LOPI2" };
inline constexpr QLatin1StringView maxLightOutput { "LOPI3" };
// Normal, eco, quiet, user 1, user 2, user 3.
inline constexpr std::array<QLatin1StringView, 6> operatingModeCodes {
    QLatin1StringView { "+00000" },
    QLatin1StringView { "+00001" },
    QLatin1StringView { "+00021" },
    QLatin1StringView { "+00101" },
    QLatin1StringView { "+00102" },
    QLatin1StringView { "+00103" },
};
} // namespace light

namespace color {
inline constexpr QLatin1StringView matchingMode { "CMAI0" };
// Seven-colour matching: the item is this word followed by the colour's index 0..6.
inline constexpr QLatin1StringView sevenColorItem { "C7CS" };
// Red, green and blue of three-colour matching, of white balance high (gain) and low (offset).
inline constexpr std::array<QLatin1StringView, 3> matching3Queries {
    QLatin1StringView { "QMR" }, QLatin1StringView { "QMG" }, QLatin1StringView { "QMB" } };
inline constexpr std::array<QLatin1StringView, 3> matching3Sets {
    QLatin1StringView { "VMR" }, QLatin1StringView { "VMG" }, QLatin1StringView { "VMB" } };
inline constexpr std::array<QLatin1StringView, 3> gainQueries {
    QLatin1StringView { "QHR" }, QLatin1StringView { "QHG" }, QLatin1StringView { "QHB" } };
inline constexpr std::array<QLatin1StringView, 3> gainSets {
    QLatin1StringView { "VHR" }, QLatin1StringView { "VHG" }, QLatin1StringView { "VHB" } };
inline constexpr std::array<QLatin1StringView, 3> offsetQueries {
    QLatin1StringView { "QOR" }, QLatin1StringView { "QOG" }, QLatin1StringView { "QOB" } };
inline constexpr std::array<QLatin1StringView, 3> offsetSets {
    QLatin1StringView { "VOR" }, QLatin1StringView { "VOG" }, QLatin1StringView { "VOB" } };
inline constexpr QLatin1StringView temperatureQuery { "QTE" };
inline constexpr QLatin1StringView temperatureSet { "OTE" };
// The preset temperatures: default, user 1, user 2; a custom one is sent as its kelvin value.
inline constexpr std::array<QLatin1StringView, 3> temperaturePresetCodes {
    QLatin1StringView { "10" }, QLatin1StringView { "04" }, QLatin1StringView { "09" } };
} // namespace color

namespace geometry {
inline constexpr QLatin1StringView mode { "GMMI0" };
// Off, keystone, curved, corner.
inline constexpr std::array<QLatin1StringView, 4> modeCodes {
    QLatin1StringView { "+00000" },
    QLatin1StringView { "+00001" },
    QLatin1StringView { "+00002" },
    QLatin1StringView { "+00010" },
};
// Keystone.
inline constexpr QLatin1StringView keystoneThrowRatio { "GMKS0" };
inline constexpr QLatin1StringView keystoneVertical { "GMKS8" };
inline constexpr QLatin1StringView keystoneHorizontal { "GMKS9" };
inline constexpr QLatin1StringView keystoneBalanceVertical { "GMKI4" };
inline constexpr QLatin1StringView keystoneBalanceHorizontal { "GMKI7" };
// Curved.
inline constexpr QLatin1StringView curvedThrowRatio { "GMCS0" };
inline constexpr QLatin1StringView curvedArcVertical { "GMCI3" };
inline constexpr QLatin1StringView curvedArcHorizontal { "GMCI7" };
inline constexpr QLatin1StringView curvedKeystoneVertical { "GMCS8" };
inline constexpr QLatin1StringView curvedKeystoneHorizontal { "GMCS9" };
inline constexpr QLatin1StringView curvedBalanceVertical { "GMCI2" };
inline constexpr QLatin1StringView curvedBalanceHorizontal { "GMCI6" };
inline constexpr QLatin1StringView curvedKeepAspect { "GMCIA" };
// Corner: vertical and horizontal offsets of upper-left, upper-right, lower-left, lower-right.
inline constexpr QLatin1StringView upperLeftVertical { "GMFI1" };
inline constexpr QLatin1StringView upperRightVertical { "GMFI2" };
inline constexpr QLatin1StringView lowerLeftVertical { "GMFI3" };
inline constexpr QLatin1StringView lowerRightVertical { "GMFI4" };
inline constexpr QLatin1StringView upperLeftHorizontal { "GMFI6" };
inline constexpr QLatin1StringView upperRightHorizontal { "GMFI7" };
inline constexpr QLatin1StringView lowerLeftHorizontal { "GMFI8" };
inline constexpr QLatin1StringView lowerRightHorizontal { "GMFI9" };
inline constexpr QLatin1StringView linearityVertical { "GMFI5" };
inline constexpr QLatin1StringView linearityHorizontal { "GMFIA" };
inline constexpr QLatin1StringView pincushionTop { "GMFIB" };
inline constexpr QLatin1StringView pincushionBottom { "GMFIC" };
inline constexpr QLatin1StringView pincushionLeft { "GMFID" };
inline constexpr QLatin1StringView pincushionRight { "GMFIE" };
// 0 lets the projector set linearity and pincushion itself, 1 takes the six values above.
inline constexpr QLatin1StringView linearityManual { "GMFIF" };
} // namespace geometry

} // namespace core::ntcontrol
