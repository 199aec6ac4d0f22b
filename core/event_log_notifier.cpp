#include "core/event_log_notifier.h"

namespace core {

EventLogNotifier::EventLogNotifier(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

void EventLogNotifier::addLogEntry(LogEntry entry)
{
    QList<LogEntry> next;
    next.reserve(std::min(m_state.size() + 1, maxEntries));
    next.append(std::move(entry));
    next.append(m_state.first(std::min(m_state.size(), maxEntries - 1)));
    m_state = std::move(next);
    Q_EMIT changed();
}

void EventLogNotifier::log(LogSeverity severity, LogEventType type, LogMessage message,
    std::optional<QString> deviceAddress, std::optional<QString> deviceName)
{
    addLogEntry(
        LogEntry(m_clock.now(), severity, type, std::move(message), std::move(deviceAddress), std::move(deviceName)));
}

void EventLogNotifier::clearEventLog()
{
    const bool wasEmpty = m_state.isEmpty();
    m_state = {};
    if (!wasEmpty)
        Q_EMIT changed();
}

} // namespace core
