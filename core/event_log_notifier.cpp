#include "core/event_log_notifier.h"

namespace core {

EventLogNotifier::EventLogNotifier(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

// A list of its own grows at its front without moving its entries one by one each time, so an
// entry costs the same whatever the log holds. A copy that someone kept is left as it was.
void EventLogNotifier::addLogEntry(LogEntry entry)
{
    m_state.prepend(std::move(entry));
    if (m_state.size() > maxEntries)
        m_state.erase(m_state.begin() + maxEntries, m_state.end());
    ++m_added;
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
