#pragma once

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace panels {

using ColorTriple = std::array<int, 3>; // red, green, blue

// The colours of matching, in the order of their seven-colour index. The name keys the colour
// internally; the catalogue names it on screen.
struct MatchingColor {
    QLatin1StringView name;
    QRgb display;
};
inline constexpr std::array<MatchingColor, 7> colorChannelNames { {
    { QLatin1StringView { "Red" }, 0xFFF44336 },
    { QLatin1StringView { "Green" }, 0xFF4CAF50 },
    { QLatin1StringView { "Blue" }, 0xFF2196F3 },
    { QLatin1StringView { "Cyan" }, 0xFF00BCD4 },
    { QLatin1StringView { "Magenta" }, 0xFFCC44CC },
    { QLatin1StringView { "Yellow" }, 0xFFFFEB3B },
    { QLatin1StringView { "White" }, 0xFFFFFFFF },
} };
// The index of a colour name in colorChannelNames, or none.
std::optional<int> colorIndex(QStringView name);

enum class TempMode { defaultTemp, user1, user2, custom };
inline constexpr std::array tempModes { TempMode::defaultTemp, TempMode::user1, TempMode::user2, TempMode::custom };

inline constexpr int matchingMax = 2048;
inline constexpr int minKelvin = 3200;
inline constexpr int maxKelvin = 13000;
inline constexpr int gainMax = 255;
inline constexpr int offsetLimit = 127;
// Offsets this close to 0 are taken as 0, so the operator can find neutral again.
inline constexpr int offsetDeadZone = 3;

struct ColorAdjustDialogState {
    bool isLoading = true;
    int matchingMode = 0; // 0 off, 1 three colours, 2 seven colours
    std::array<ColorTriple, 3> matching3 { { { 2048, 0, 0 }, { 0, 2048, 0 }, { 0, 0, 2048 } } };
    std::array<ColorTriple, 7> matching7 { { { 2048, 0, 0 }, { 0, 2048, 0 }, { 0, 0, 2048 }, { 0, 2048, 2048 },
        { 2048, 0, 2048 }, { 2048, 2048, 0 }, { 2048, 2048, 2048 } } };
    TempMode tempMode = TempMode::defaultTemp;
    int kelvin = 6500;
    ColorTriple gain { 128, 128, 128 };
    ColorTriple offset { 0, 0, 0 };

    // Three-colour matching only in mode 1; any other non-zero mode shows seven colours.
    bool showsThreeColors() const { return matchingMode == 1; }

    bool operator==(const ColorAdjustDialogState &) const = default;
};

// Trimmed, split at ","; exactly three signed integers, or none.
std::optional<ColorTriple> parseColorTriple(QStringView reply);

// The 18 read-back queries in their order.
QStringList colorReadBackQueries();
// The replies in the order of the queries. Levels, gains and offsets are held to their rows'
// ranges; the queries whose replies had to be are added to `outOfRange`.
ColorAdjustDialogState applyColorReadBack(ColorAdjustDialogState state, const QList<std::optional<QString>> &replies,
    QStringList *outOfRange = nullptr);

// What a moving white balance low slider stores.
int offsetFromSlider(double value);
// What a moving kelvin slider stores: whole hundreds, rounded down.
int kelvinFromSlider(double value);

QString colorMatchingModeCommand(int mode);
// "VMR", "VMG" or "VMB" (any colour other than red and green) with the triple.
QString colorMatching3Command(QStringView colour, const ColorTriple &triple);
// None for a name outside colorChannelNames.
std::optional<QString> colorMatching7Command(QStringView colour, const ColorTriple &triple);
QString colorTemperatureCommand(TempMode mode, int kelvin);
QString colorGainCommand(int channel, int value);
// The offset goes out shifted by 128, limited to 1..255.
QString colorOffsetCommand(int channel, int offset);

} // namespace panels
