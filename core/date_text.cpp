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

namespace {

// The digits of `text` as numbers, in Latin or any other script's digits.
QList<int> digitsOf(QStringView text)
{
    QList<int> digits;
    for (QChar c : text) {
        if (c.isDigit() && c.digitValue() >= 0)
            digits << c.digitValue();
    }
    return digits;
}

} // namespace

DateFieldPattern DateFieldPattern::of(const QLocale &locale)
{
    // English keeps the day first, as the product's English has always written it: the language
    // alone does not tell a British venue from an American one, and a day read as a month moves a
    // task by months.
    if (locale.language() == QLocale::English)
        return {};
    // The fields of the short format, each a run of one letter, and what stands between the
    // first two.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    struct Field {
        Part part;
        qsizetype start;
        qsizetype end;
    };
    QList<Field> fields;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype end = i;
        while (end < format.size() && format[end] == c)
            ++end;
        const qsizetype run = end - i;
        if (c == u'd' || c == u'M') {
            if (run > 2)
                return {}; // a day or month name
            fields.append({ c == u'd' ? Part::day : Part::month, i, end });
        } else if (c == u'y') {
            fields.append({ Part::year, i, end });
        } else if (c.isLetter() || c == u'\'') {
            return {}; // anything else written out (an era, a week day, quoted words)
        }
        i = end;
    }
    if (fields.size() != 3)
        return {};
    DateFieldPattern pattern;
    for (int i = 0; i < 3; ++i)
        pattern.m_order[std::size_t(i)] = fields[i].part;
    if (pattern.m_order[0] == pattern.m_order[1] || pattern.m_order[1] == pattern.m_order[2]
        || pattern.m_order[0] == pattern.m_order[2])
        return {};
    pattern.m_separator = format.mid(fields[0].end, fields[1].start - fields[0].end);
    if (pattern.m_separator.trimmed().isEmpty())
        return {};
    const QString zero = locale.zeroDigit();
    if (zero.size() == 1 && zero[0].digitValue() == 0)
        pattern.m_zero = zero[0].unicode();
    return pattern;
}

QChar DateFieldPattern::digit(int value) const
{
    return QChar(char16_t(m_zero + value));
}

QString DateFieldPattern::format(const QDate &date) const
{
    QString text;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        const int value = m_order[i] == Part::day ? date.day() : m_order[i] == Part::month ? date.month() : date.year();
        QString number = QString::number(value).rightJustified(width(m_order[i]), u'0');
        for (QChar &c : number)
            c = digit(c.digitValue());
        if (i > 0)
            text += m_separator;
        text += number;
    }
    return text;
}

QString DateFieldPattern::formatTyped(QStringView text) const
{
    const QList<int> digits = digitsOf(text).mid(0, maxDigits);
    QString result;
    qsizetype next = 0;
    for (const Part part : m_order) {
        if (next >= digits.size())
            break;
        if (next > 0)
            result += m_separator;
        for (int i = 0; i < width(part) && next < digits.size(); ++i)
            result += digit(digits[next++]);
    }
    return result;
}

std::optional<QDate> DateFieldPattern::parse(QStringView text) const
{
    // A finished text is the three parts in full, whatever stands between them.
    const QList<int> digits = digitsOf(text);
    if (digits.size() != maxDigits)
        return std::nullopt;
    int day = 0;
    int month = 0;
    int year = 0;
    qsizetype next = 0;
    for (const Part part : m_order) {
        int value = 0;
        for (int i = 0; i < width(part); ++i)
            value = value * 10 + digits[next++];
        (part == Part::day ? day : part == Part::month ? month : year) = value;
    }
    if (year < firstYear)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString DateFieldPattern::hint(const QString &day, const QString &month, const QString &year) const
{
    QStringList parts;
    for (const Part part : m_order)
        parts << (part == Part::day ? day : part == Part::month ? month : year);
    return parts.join(m_separator);
}

} // namespace core
