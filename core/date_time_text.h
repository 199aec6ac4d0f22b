#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace core {

// The date-time written in the text (ISO 8601; local time when it carries no zone), or none
// when the text is not a valid date-time.
std::optional<QDateTime> tryParseDateTime(QStringView text);

// The local date-time as files store it: "2026-03-01T18:30:00.000", no zone.
QString dateTimeText(const QDateTime &dateTime);

} // namespace core
