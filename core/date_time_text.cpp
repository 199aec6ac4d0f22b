#include "core/date_time_text.h"

#include <QRegularExpression>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace core {
namespace {

// The ISO 8601 forms people and programs write: basic or extended, "T" or a blank between
// date and time, optional seconds and fraction, optional "Z" or offset.
const QRegularExpression &isoPattern()
{
    static const QRegularExpression pattern(uR"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                                            uR"((?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                                            uR"(( ?[zZ]| ?([+-])(\d\d)(?::?(\d\d))?)?)?$)"_s);
    return pattern;
}

} // namespace

std::optional<QDateTime> tryParseDateTime(QStringView text)
{
    const auto match = isoPattern().match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&](int group) { return match.capturedView(group).toInt(); };

    const QDate date(number(1), number(2), number(3));
    // Time resolution is a millisecond; digits past the third are dropped, never rounded
    // up into the next second.
    const int milliseconds = match.capturedView(7).left(3).toString().leftJustified(3, u'0').toInt();
    const int hour = number(4);
    const QTime time(hour == 24 ? 0 : hour, number(5), number(6), milliseconds);
    if (!date.isValid() || !time.isValid() || (hour == 24 && time != QTime(0, 0)))
        return std::nullopt;
    const QDate day = hour == 24 ? date.addDays(1) : date;

    QDateTime result;
    if (match.capturedView(8).isEmpty()) {
        result = QDateTime(day, time);
    } else {
        int offsetSeconds = 0;
        if (!match.capturedView(9).isEmpty()) {
            offsetSeconds = (number(10) * 60 + number(11)) * 60;
            if (match.capturedView(9) == u"-")
                offsetSeconds = -offsetSeconds;
        }
        result = QDateTime(day, time, QTimeZone(offsetSeconds)).toLocalTime();
    }
    if (!result.isValid())
        return std::nullopt;
    return result;
}

QString dateTimeText(const QDateTime &dateTime)
{
    return dateTime.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

} // namespace core
