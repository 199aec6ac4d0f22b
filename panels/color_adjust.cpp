/*
 * Translates between the colour dialog's state and the projector's text, keeping nothing between
 * calls. On the way in, each reply is known only by its place in the query list; it is parsed,
 * mostly held to its control's range and laid over the state the caller passes. On the way out,
 * each command function formats one setting as text for the caller to send. The index constants,
 * the query list and the read-back therefore have to change together.
 */
#include "panels/color_adjust.h"

#include "core/ntcontrol_adjustments.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace panels {

namespace color = core::ntcontrol::color;

namespace {

// The white balance value that stands for neutral: a gain or offset without a readable reply falls
// back to it, and the dialog shows an offset of 128 as 0.
constexpr int neutralWhiteBalance = 128;
// The query order: matching mode, three-colour triples, seven-colour triples, temperature,
// gains, offsets.
constexpr qsizetype firstMatching3 = 1;
// Each start is the previous one plus the size of its group: 1 + 3 = 4, 4 + 7 = 11, 11 + 1 = 12,
// 12 + 3 = 15, and three offsets bring the list to 18.
constexpr qsizetype firstMatching7 = 4;
constexpr qsizetype temperatureIndex = 11;
constexpr qsizetype firstGain = 12;
constexpr qsizetype firstOffset = 15;

// An optional sign and decimal digits, nothing else.
std::optional<int> parseInteger(QStringView text)
{
    text = text.trimmed();
    QStringView digits = text;
    if (digits.startsWith(u'+') || digits.startsWith(u'-'))
        digits = digits.mid(1);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    // Digits alone do not make it fit: "3000000000" passes the check above but exceeds an int, so
    // it gives none.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<int> parseInteger(const std::optional<QString> &reply)
{
    return reply ? parseInteger(QStringView(*reply)) : std::nullopt;
}

// Zero-padded to `width` digits, the sign (if any) in front of the padding.
QString padded(int value, int width)
{
    // Widened before abs, since the lowest int has no positive counterpart. The sign does not
    // count towards the width: -5 at width 4 becomes "-0005".
    const QString digits = u"%1"_s.arg(std::abs(qint64(value)), width, 10, QLatin1Char('0'));
    return value < 0 ? u'-' + digits : digits;
}

QString tripleText(const ColorTriple &triple)
{
    return padded(triple[0], 4) + u',' + padded(triple[1], 4) + u',' + padded(triple[2], 4);
}

} // namespace

std::optional<int> colorIndex(QStringView name)
{
    for (std::size_t i = 0; i < colorChannelNames.size(); ++i) {
        if (name == colorChannelNames[i].name)
            return int(i);
    }
    return std::nullopt;
}

std::optional<ColorTriple> parseColorTriple(QStringView reply)
{
    // Empty parts are kept, so "1,2," has three parts and fails at the last one, while "1,2,3,4"
    // fails on the count.
    const auto parts = reply.trimmed().split(u',');
    if (parts.size() != 3)
        return std::nullopt;
    ColorTriple triple {};
    for (std::size_t i = 0; i < triple.size(); ++i) {
        const auto value = parseInteger(parts.at(qsizetype(i)));
        if (!value)
            return std::nullopt;
        triple[i] = *value;
    }
    return triple;
}

QStringList colorReadBackQueries()
{
    QStringList queries { core::ntcontrol::extendedQuery(color::matchingMode) };
    for (QLatin1StringView query : color::matching3Queries)
        queries << QString(query);
    // The number added is the colour's place in colorChannelNames, so reordering that table would
    // also change which colour is asked for.
    for (std::size_t i = 0; i < colorChannelNames.size(); ++i)
        queries << core::ntcontrol::extendedQuery(color::sevenColorItem + QString::number(i));
    queries << QString(color::temperatureQuery);
    for (QLatin1StringView query : color::gainQueries)
        queries << QString(query);
    for (QLatin1StringView query : color::offsetQueries)
        queries << QString(query);
    return queries;
}

// Without a readable reply, matching levels and temperature stay as the given state has them,
// whereas gains and offsets go to neutral.
ColorAdjustDialogState applyColorReadBack(
    ColorAdjustDialogState state, const QList<std::optional<QString>> &replies, QStringList *outOfRange)
{
    // QList::value gives an empty optional past the end, so a list that is too short reads as
    // queries without an answer.
    const auto reply = [&replies](qsizetype index) { return replies.value(index); };
    // A projector may answer anything; what a control cannot show is shown at its nearest limit.
    QStringList clamped;
    // Notes a query once, however many of its values were out of range: a triple of 3000,3000,0
    // becomes 2048,2048,0 and adds one name.
    const auto within = [&clamped](int value, int low, int high, qsizetype query) {
        if (value >= low && value <= high)
            return value;
        const QString name = colorReadBackQueries().at(query);
        if (!clamped.contains(name))
            clamped << name;
        return std::clamp(value, low, high);
    };
    const auto withinMatching = [&within](ColorTriple triple, qsizetype query) {
        for (int &level : triple)
            level = within(level, 0, matchingMax, query);
        return triple;
    };

    // The mode is what follows the last "+", so text ending in "+00002" gives 2. A reply without
    // "+" keeps the old mode; unreadable digits after it give 0.
    if (const auto mode = reply(0); mode && mode->contains(u'+'))
        state.matchingMode = parseInteger(QStringView(*mode).mid(mode->lastIndexOf(u'+') + 1)).value_or(0);

    for (std::size_t i = 0; i < state.matching3.size(); ++i) {
        if (const auto text = reply(firstMatching3 + qsizetype(i))) {
            if (const auto triple = parseColorTriple(*text))
                state.matching3[i] = withinMatching(*triple, firstMatching3 + qsizetype(i));
        }
    }

    for (std::size_t i = 0; i < state.matching7.size(); ++i) {
        const auto text = reply(firstMatching7 + qsizetype(i));
        if (!text)
            continue;
        QStringView value = *text;
        // Only the text after the last "=" holds the triple; a reply without "=" is parsed whole.
        // The view points into `text`, which has to outlive it.
        if (const qsizetype equals = value.lastIndexOf(u'='); equals >= 0)
            value = value.mid(equals + 1);
        if (const auto triple = parseColorTriple(value))
            state.matching7[i] = withinMatching(*triple, firstMatching7 + qsizetype(i));
    }

    if (const auto temperature = parseInteger(reply(temperatureIndex))) {
        const int value = *temperature;
        // The three preset codes lie far below minKelvin, so they cannot be mistaken for a
        // temperature. Any other number outside the kelvin range changes neither mode nor kelvin.
        if (value == 4) {
            state.tempMode = TempMode::user1;
        } else if (value == 9) {
            state.tempMode = TempMode::user2;
        } else if (value == 10) {
            state.tempMode = TempMode::defaultTemp;
        } else if (value >= minKelvin && value <= maxKelvin) {
            state.tempMode = TempMode::custom;
            // Integer division drops the rest: 6550 becomes 6500.
            state.kelvin = value / 100 * 100;
        }
    }

    for (std::size_t i = 0; i < 3; ++i) {
        const qsizetype gainQuery = firstGain + qsizetype(i);
        state.gain[i] = within(parseInteger(reply(gainQuery)).value_or(neutralWhiteBalance), 0, gainMax, gainQuery);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        // Held to range before the shift, which a reply near the integer limits would overflow.
        const qsizetype offsetQuery = firstOffset + qsizetype(i);
        const int offset = within(parseInteger(reply(offsetQuery)).value_or(neutralWhiteBalance),
            neutralWhiteBalance - offsetLimit, neutralWhiteBalance + offsetLimit, offsetQuery);
        // The range held to is 128 - 127 = 1 up to 128 + 127 = 255, so a reply of 300 is taken as
        // 255 and shown as 127.
        state.offset[i] = offset - neutralWhiteBalance;
    }

    if (outOfRange)
        *outOfRange << clamped;
    state.isLoading = false;
    return state;
}

int offsetFromSlider(double value)
{
    // The dead zone is tested on the unrounded value: 3.0 gives 0, but 3.2 lies outside it and
    // gives 3.
    const int rounded = int(std::round(value));
    return std::abs(value) <= offsetDeadZone ? 0 : rounded;
}

int kelvinFromSlider(double value)
{
    // Rounded to a whole number before the hundreds are cut, so 6599.6 gives 6600 and not 6500.
    return int(std::round(value)) / 100 * 100;
}

QString colorMatchingModeCommand(int mode)
{
    return core::ntcontrol::extendedSet(color::matchingMode, u"+"_s + padded(mode, 5));
}

QString colorMatching3Command(QStringView colour, const ColorTriple &triple)
{
    const std::size_t channel = colour == u"Red"_s ? 0 : colour == u"Green"_s ? 1 : 2;
    return core::ntcontrol::shortSet(color::matching3Sets.at(channel), tripleText(triple));
}

std::optional<QString> colorMatching7Command(QStringView colour, const ColorTriple &triple)
{
    const auto index = colorIndex(colour);
    if (!index)
        return std::nullopt;
    return core::ntcontrol::extendedSet(color::sevenColorItem + QString::number(*index), tripleText(triple));
}

QString colorTemperatureCommand(TempMode mode, int kelvin)
{
    // The enum value indexes the preset codes, so the order of TempMode and of that table must
    // agree. For a preset, `kelvin` is ignored.
    const QString value = mode == TempMode::custom ? QString::number(kelvin)
                                                   : QString(color::temperaturePresetCodes.at(std::size_t(mode)));
    return core::ntcontrol::shortSet(color::temperatureSet, value);
}

QString colorGainCommand(int channel, int value)
{
    return core::ntcontrol::shortSet(color::gainSets.at(std::size_t(channel)), padded(value, 3));
}

QString colorOffsetCommand(int channel, int offset)
{
    // An offset of -10 goes out as "118" and 0 as "128"; -128 would give 0 and is raised to 1.
    const int shifted = std::clamp(offset + neutralWhiteBalance, 1, 255);
    return core::ntcontrol::shortSet(color::offsetSets.at(std::size_t(channel)), padded(shifted, 3));
}

} // namespace panels
