#include "core/date_text.h"

namespace core {
namespace {

constexpr qsizetype maxDigits = 8;
constexpr int firstYear = 2000;

} // namespace

QString DateTextFormatter::format(QStringView text)
{
    QString result;
    qsizetype digits = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            continue;
        if (digits == maxDigits)
            break;
        if (digits == 2 || digits == 4)
            result += u'/';
        result += c;
        ++digits;
    }
    return result;
}

TextFieldValue DateTextFormatter::formatEditUpdate(const TextFieldValue &, const TextFieldValue &newValue)
{
    const QString text = format(newValue.text);
    return { text, text.size() };
}

std::optional<QDate> parseDayMonthYear(QStringView text)
{
    const auto parts = text.split(u'/');
    if (parts.size() != 3)
        return std::nullopt;
    bool okDay = false;
    bool okMonth = false;
    bool okYear = false;
    const int day = parts[0].trimmed().toInt(&okDay);
    const int month = parts[1].trimmed().toInt(&okMonth);
    const int year = parts[2].trimmed().toInt(&okYear);
    if (!okDay || !okMonth || !okYear)
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < firstYear)
        return std::nullopt;
    // QDate refuses a day the month does not have (31/04, 29/02 outside leap years).
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace core
