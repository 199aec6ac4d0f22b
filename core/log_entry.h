#pragma once

#include "core/enums.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace core {

struct LogMessage;

// One value of a log message: a text, an integer or a nested message (a command entry's
// "label" holds the command's own label message).
class LogValue {
public:
    LogValue() = default;  // an empty text
    LogValue(QString text)
        : m_value(std::move(text))
    {
    }
    LogValue(qint64 number)
        : m_value(number)
    {
    }
    LogValue(int number)
        : m_value(qint64(number))
    {
    }
    LogValue(LogMessage message);

    bool isText() const { return std::holds_alternative<QString>(m_value); }
    bool isNumber() const { return std::holds_alternative<qint64>(m_value); }
    bool isMessage() const { return std::holds_alternative<std::shared_ptr<const LogMessage>>(m_value); }

    // Empty, 0 or an empty message when the value is of another kind.
    QString text() const;
    qint64 number() const;
    const LogMessage &message() const;

    bool operator==(const LogValue &other) const;

private:
    std::variant<QString, qint64, std::shared_ptr<const LogMessage>> m_value;
};

// The language-independent text of a log line: a catalogue key and its named values.
// It becomes text in the current language only when it is shown.
struct LogMessage {
    QString key;
    QMap<QString, LogValue> params;

    bool operator==(const LogMessage &) const = default;
};

inline LogValue::LogValue(LogMessage message)
    : m_value(std::make_shared<const LogMessage>(std::move(message)))
{
}

// One line of the event log, never changed after it is made.
struct LogEntry {
    LogEntry(QDateTime time, LogSeverity severity, LogEventType type, LogMessage message,
        std::optional<QString> deviceAddress = std::nullopt, std::optional<QString> deviceName = std::nullopt)
        : time(std::move(time))
        , severity(severity)
        , type(type)
        , message(std::move(message))
        , deviceAddress(std::move(deviceAddress))
        , deviceName(std::move(deviceName))
    {
    }

    QDateTime time; // local time the entry was made
    LogSeverity severity;
    LogEventType type;
    LogMessage message;
    std::optional<QString> deviceAddress;
    std::optional<QString> deviceName;

    bool operator==(const LogEntry &) const = default;
};

QDebug operator<<(QDebug debug, const LogMessage &message);

} // namespace core
