#pragma once

#include <QAnyStringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace panels {

enum class OperatingMode { normal, eco, quiet, user1, user2, user3 };
inline constexpr std::array operatingModes { OperatingMode::normal, OperatingMode::eco, OperatingMode::quiet,
    OperatingMode::user1, OperatingMode::user2, OperatingMode::user3 };

// Only the user modes let the operator set the maximum light output.
bool isUserMode(OperatingMode mode);
// Any code outside the table, "+00000" included, is normal.
OperatingMode parseOperatingMode(QStringView value);

// The projector takes light output as 80..1000, ten times the percentage shown.
inline constexpr double minLightPercent = 8;
inline constexpr double maxLightPercent = 100;
int lightPercentToValue(double percent);
// Limited to 8..100 %.
double lightValueToPercent(int value);
// "+" and the digits padded with zeros to five: 750 gives "+00750".
QString formatPlusPadded5(int n);

// The text after the first "<key>=", trimmed; none without a reply or without the key.
std::optional<QString> replyValueAfterKey(const std::optional<QString> &reply, QAnyStringView key);
// The value after the key with every sign removed, as a decimal integer.
std::optional<int> parseReplyInt(const std::optional<QString> &reply, QAnyStringView key);

struct LightOutputDialogState {
    bool isLoading = true;
    OperatingMode mode = OperatingMode::normal;
    double lightOutput2 = 100; // percent
    double lightOutput3 = 100; // percent, the maximum

    // The light output slider: 8 up to the maximum in the user modes, else up to 100.
    double lightSliderMax() const;
    double lightSliderValue() const;
    int lightSliderDivisions() const;

    bool operator==(const LightOutputDialogState &) const = default;
};

// Operating mode, light output, maximum light output.
QStringList lightOutputQueries();
// The replies in the order of the queries; what is missing or unreadable keeps its value. The queries
// whose values lay outside 8..100 % (and are shown at the nearest limit) are added to `outOfRange`.
LightOutputDialogState applyLightOutputReadBack(LightOutputDialogState state,
    const QList<std::optional<QString>> &replies, QStringList *outOfRange = nullptr);

// A user mode limits the light output to the maximum (shown, not sent).
LightOutputDialogState chooseOperatingMode(LightOutputDialogState state, OperatingMode mode);
// Lowering the maximum below the light output lowers the light output with it (shown, not sent).
LightOutputDialogState dragMaxLightOutput(LightOutputDialogState state, double percent);

QString operatingModeCommand(OperatingMode mode);
QString lightOutputCommand(double percent);
QString maxLightOutputCommand(double percent);

} // namespace panels
