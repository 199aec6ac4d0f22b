#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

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

} // namespace core
