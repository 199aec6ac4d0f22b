/*
 * Turns the projector's light settings into dialog state and back into commands. The queries have
 * a fixed order; applyLightOutputReadBack takes the replies by position, finds the value after the
 * key and converts it to a percentage. The choose and drag functions take a state by value and
 * return the changed copy, sending nothing. Commands run the other way, from percentage to device
 * value to signed, zero-padded text.
 */
#include "panels/light_output.h"

#include "core/ntcontrol_adjustments.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace panels {

namespace light = core::ntcontrol::light;

namespace {

QLatin1StringView codeOf(OperatingMode mode)
{
    // The enumerator's number is the index, so the codes have to stand in the order of the enum.
    return light::operatingModeCodes.at(std::size_t(mode));
}

} // namespace

bool isUserMode(OperatingMode mode)
{
    return mode == OperatingMode::user1 || mode == OperatingMode::user2 || mode == OperatingMode::user3;
}

OperatingMode parseOperatingMode(QStringView value)
{
    const QStringView code = value.trimmed();
    for (OperatingMode mode : operatingModes) {
        if (code == codeOf(mode))
            return mode;
    }
    return OperatingMode::normal;
}

int lightPercentToValue(double percent)
{
    // (p - 8) / 92 * 920 + 80, without the detour through / 92 that blurs exact halves;
    // std::round takes halves away from zero.
    return int(std::round((percent - minLightPercent) * 10.0 + 80.0));
}

double lightValueToPercent(int value)
{
    return std::clamp((value - 80) / 920.0 * 92.0 + minLightPercent, minLightPercent, maxLightPercent);
}

QString formatPlusPadded5(int n)
{
    return u"+%1"_s.arg(n, 5, 10, QLatin1Char('0'));
}

std::optional<QString> replyValueAfterKey(const std::optional<QString> &reply, QAnyStringView key)
{
    if (!reply)
        return std::nullopt;
    // With the equals sign in the marker, the bare key elsewhere in the reply does not count as a
    // match.
    const QString marker = key.toString() + u'=';
    const qsizetype at = reply->indexOf(marker);
    if (at < 0)
        return std::nullopt;
    return reply->mid(at + marker.size()).trimmed();
}

std::optional<int> parseReplyInt(const std::optional<QString> &reply, QAnyStringView key)
{
    auto value = replyValueAfterKey(reply, key);
    if (!value)
        return std::nullopt;
    // Without its sign +00750 reads as 750; base 10 keeps the leading zeros from meaning octal.
    value->remove(u'+');
    value->remove(u'-');
    bool ok = false;
    const int number = value->toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

double LightOutputDialogState::lightSliderMax() const
{
    return isUserMode(mode) ? lightOutput3 : maxLightPercent;
}

double LightOutputDialogState::lightSliderValue() const
{
    // The inner max keeps the upper bound from falling below 8, which std::clamp requires. In
    // user1, a light output of 75 with a maximum of 60 gives 60, while the stored 75 stays.
    return std::clamp(lightOutput2, minLightPercent, std::max(minLightPercent, lightSliderMax()));
}

int LightOutputDialogState::lightSliderDivisions() const
{
    // One division per whole percent: a maximum of 60 gives 52, and a maximum of 8 still gives 1.
    return std::clamp(int(std::round(lightSliderMax() - minLightPercent)), 1, 92);
}

QStringList lightOutputQueries()
{
    return { core::ntcontrol::extendedQuery(light::operatingMode), core::ntcontrol::extendedQuery(light::lightOutput),
        core::ntcontrol::extendedQuery(light::maxLightOutput) };
}

LightOutputDialogState applyLightOutputReadBack(
    LightOutputDialogState state, const QList<std::optional<QString>> &replies, QStringList *outOfRange)
{
    // value() gives an empty optional past the end, so a short list counts as missing replies.
    const auto reply = [&replies](qsizetype index) { return replies.value(index); };
    const auto percent = [&](int value, qsizetype query) {
        // Tested before the conversion, which clamps: 1050 is noted under its query and then shown
        // as 100.
        const bool within
            = value >= lightPercentToValue(minLightPercent) && value <= lightPercentToValue(maxLightPercent);
        if (!within && outOfRange)
            *outOfRange << lightOutputQueries().at(query);
        return lightValueToPercent(value);
    };
    if (const auto mode = replyValueAfterKey(reply(0), light::operatingMode))
        state.mode = parseOperatingMode(*mode);
    if (const auto value = parseReplyInt(reply(1), light::lightOutput))
        state.lightOutput2 = percent(*value, 1);
    if (const auto value = parseReplyInt(reply(2), light::maxLightOutput))
        state.lightOutput3 = percent(*value, 2);
    state.isLoading = false;
    return state;
}

LightOutputDialogState chooseOperatingMode(LightOutputDialogState state, OperatingMode mode)
{
    state.mode = mode;
    if (isUserMode(mode) && state.lightOutput2 > state.lightOutput3)
        state.lightOutput2 = state.lightOutput3;
    return state;
}

LightOutputDialogState dragMaxLightOutput(LightOutputDialogState state, double percent)
{
    state.lightOutput3 = percent;
    // Raising the maximum again does not bring the light output back: from 75, dragging to 60 and
    // then to 80 leaves 60.
    if (state.lightOutput3 < state.lightOutput2)
        state.lightOutput2 = state.lightOutput3;
    return state;
}

QString operatingModeCommand(OperatingMode mode)
{
    return core::ntcontrol::extendedSet(light::operatingMode, codeOf(mode));
}

QString lightOutputCommand(double percent)
{
    return core::ntcontrol::extendedSet(light::lightOutput, formatPlusPadded5(lightPercentToValue(percent)));
}

QString maxLightOutputCommand(double percent)
{
    return core::ntcontrol::extendedSet(light::maxLightOutput, formatPlusPadded5(lightPercentToValue(percent)));
}

} // namespace panels
