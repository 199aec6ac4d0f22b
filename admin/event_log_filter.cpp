/*
 * Picks the event-log entries to show and turns entries into text for copying. An entry must pass
 * both the chosen chip and the search. The marks hold one entry's answers for all chips in a
 * single byte, made with the same passesFilter, so the two cannot disagree. Nothing is kept
 * between calls.
 */
#include "admin/event_log_filter.h"

#include "admin/event_log_text.h"
#include "l10n/log_message_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace admin {

namespace {
const QString enDash = u"\u2013"_s;
}

bool passesFilter(EventLogFilter filter, const core::LogEntry &entry)
{
    switch (filter) {
    case EventLogFilter::all:
        return true;
    case EventLogFilter::errors:
        // Severity and type are independent, so a command that ended in a warning passes both this
        // chip and the commands chip.
        return entry.severity == core::LogSeverity::error || entry.severity == core::LogSeverity::warning;
    case EventLogFilter::commands:
        return entry.type == core::LogEventType::command;
    case EventLogFilter::connectivity:
        return entry.type == core::LogEventType::connectivity;
    case EventLogFilter::osc:
        return entry.type == core::LogEventType::osc;
    }
    // Each enumerator has returned above; this answers for a value outside the enumeration.
    return false;
}

bool passesSearch(const QString &searchText, const core::LogEntry &entry, const l10n::AppLocalizations &messages)
{
    if (searchText.isEmpty())
        return true;
    const QString needle = searchText.toLower();
    const auto contains
        = [&needle](const std::optional<QString> &text) { return text && text->toLower().contains(needle); };
    // A missing address or name cannot match. The message is translated only when neither of them
    // did.
    return contains(entry.deviceAddress) || contains(entry.deviceName)
        || l10n::translateLogMessage(messages, entry.message).toLower().contains(needle);
}

QList<core::LogEntry> visibleLogEntries(const QList<core::LogEntry> &log, EventLogFilter filter,
    const QString &searchText, const l10n::AppLocalizations &messages)
{
    QList<core::LogEntry> visible;
    for (const core::LogEntry &entry : log) {
        if (passesFilter(filter, entry) && passesSearch(searchText, entry, messages))
            visible.append(entry);
    }
    return visible;
}

quint8 eventLogFilterMarks(const core::LogEntry &entry)
{
    quint8 marks = 0;
    // An osc entry of severity error sets bits 0, 1 and 4: 1 + 2 + 16 = 19. The byte has room for
    // eight chips; a ninth bit would be lost in the cast.
    for (std::size_t i = 0; i < eventLogFilters.size(); ++i)
        marks |= passesFilter(eventLogFilters[i], entry) ? quint8(1u << i) : quint8(0);
    return marks;
}

QString eventLogCopyLine(const core::LogEntry &entry, const l10n::AppLocalizations &messages)
{
    QString line = u"["_s + formatLogTime(entry.time) + u"] ["_s + core::enumName(entry.severity).toUpper() + u"] ["_s
        + entry.deviceAddress.value_or(enDash) + u"]"_s;
    if (entry.deviceName)
        line += u" ("_s + *entry.deviceName + u")"_s;
    line += u" "_s + l10n::translateLogKey(messages, entry.message.key, entry.message.params) + u"\n"_s;
    return line;
}

QString eventLogCopyText(const QList<core::LogEntry> &entries, const l10n::AppLocalizations &messages)
{
    QString text;
    // Lines bring their own line breaks, so no separator is needed and an empty list gives an
    // empty text.
    for (const core::LogEntry &entry : entries)
        text += eventLogCopyLine(entry, messages);
    return text;
}

} // namespace admin
