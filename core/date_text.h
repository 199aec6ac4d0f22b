#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace core {

// What a text field shows: its text and where the caret stands.
struct TextFieldValue {
    QString text;
    qsizetype cursor = 0;

    bool operator==(const TextFieldValue &) const = default;
};

// Keeps a date field in the DD/MM/YYYY shape while the operator types or pastes.
class DateTextFormatter {
public:
    // The digits of the text, at most eight, with "/" before the third and the fifth.
    static QString format(QStringView text);
    // Applied to every edit; the old value plays no part. The caret goes to the end.
    static TextFieldValue formatEditUpdate(const TextFieldValue &oldValue, const TextFieldValue &newValue);
};

// The calendar date a finished DD/MM/YYYY text names (a year from 2000 on), or none.
std::optional<QDate> parseDayMonthYear(QStringView text);

// How a language writes a date typed in a field: day, month and year in the order of its short
// date format, with the mark it puts between them and in its own digits, as a calendar in that
// language shows them; two digits for the day and the month, four for the year. A language
// whose short format is not all numbers (the C locale's "d MMM yyyy") writes DD/MM/YYYY.
class DateFieldPattern {
public:
    enum class Part { day, month, year };

    DateFieldPattern() = default; // DD/MM/YYYY in Latin digits
    static DateFieldPattern of(const QLocale &locale);

    const std::array<Part, 3> &order() const { return m_order; }
    QString separator() const { return m_separator; }

    QString format(const QDate &date) const;
    // What the field shows as the operator types: the digits typed (Latin or the language's
    // own), at most eight, in the language's digits, the mark after each part once the next
    // has begun. Everything else typed is dropped.
    QString formatTyped(QStringView text) const;
    // The date a finished text names (a year from 2000 on), or none.
    std::optional<QDate> parse(QStringView text) const;
    // The hint of an empty field from the letters the language uses for the three parts.
    QString hint(const QString &day, const QString &month, const QString &year) const;

    bool operator==(const DateFieldPattern &) const = default;

private:
    static int width(Part part) { return part == Part::year ? 4 : 2; }
    QChar digit(int value) const;

    std::array<Part, 3> m_order { Part::day, Part::month, Part::year };
    QString m_separator = QStringLiteral("/");
    char16_t m_zero = u'0';
};

} // namespace core
