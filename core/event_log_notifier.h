#pragma once

#include "core/clock.h"
#include "core/log_entry.h"

#include <QList>
#include <QObject>

namespace core {

// The operator-visible history of the run, newest first, in memory only.
class EventLogNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxEntries = 500;

    explicit EventLogNotifier(const Clock &clock, QObject *parent = nullptr);

    const QList<LogEntry> &state() const { return m_state; }
    // How many entries were ever added, those fallen off or cleared included: a watcher that
    // knew the log at an earlier count finds the newest entries since then first in state(),
    // the rest of the list as it was less what fell off its end.
    qint64 addedCount() const { return m_added; }

    // Puts the entry first; the oldest entries beyond maxEntries fall off.
    void addLogEntry(LogEntry entry);
    // Makes an entry stamped with the clock's current time and adds it.
    void log(LogSeverity severity, LogEventType type, LogMessage message,
        std::optional<QString> deviceAddress = std::nullopt, std::optional<QString> deviceName = std::nullopt);
    void clearEventLog();

Q_SIGNALS:
    void changed();

private:
    const Clock &m_clock;
    QList<LogEntry> m_state;
    qint64 m_added = 0;
};

} // namespace core
