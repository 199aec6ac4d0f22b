#pragma once

#include "core/log_entry.h"

#include <QList>
#include <QString>

#include <array>

namespace l10n {
class AppLocalizations;
}

namespace admin {

// The chips of the event-log panel, in their order on screen.
enum class EventLogFilter { all, errors, commands, connectivity, osc };
inline constexpr std::array eventLogFilters { EventLogFilter::all, EventLogFilter::errors, EventLogFilter::commands,
    EventLogFilter::connectivity, EventLogFilter::osc };

bool passesFilter(EventLogFilter filter, const core::LogEntry &entry);
// The search text is used as typed (a single blank is a real search) and compared without case
// against the address, the name and the message in the current language.
bool passesSearch(const QString &searchText, const core::LogEntry &entry, const l10n::AppLocalizations &messages);

// The entries that pass both, in the log's order (newest first).
QList<core::LogEntry> visibleLogEntries(const QList<core::LogEntry> &log, EventLogFilter filter,
    const QString &searchText, const l10n::AppLocalizations &messages);
// The chips the entry passes, one bit per chip in their order on screen (bit 0: all).
quint8 eventLogFilterMarks(const core::LogEntry &entry);

// "[HH:MM:SS] [LEVEL] [address] (name) message" with an en dash for a missing address and no
// parentheses without a name; each line ends with a line break.
QString eventLogCopyLine(const core::LogEntry &entry, const l10n::AppLocalizations &messages);
QString eventLogCopyText(const QList<core::LogEntry> &entries, const l10n::AppLocalizations &messages);

} // namespace admin
