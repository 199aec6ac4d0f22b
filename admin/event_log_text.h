#pragma once

#include "core/log_entry.h"

#include <QString>

namespace l10n {
class Messages;
}

namespace admin {

// The log stores keys and values only; these turn them into text in the language that is
// current when the entry is shown, so a language switch re-renders old entries too.
QString translateLogMessage(const l10n::Messages &messages, const core::LogMessage &message);
// An event-log key with its values; "raw" gives its text untouched, an unknown key itself.
QString translateLogKey(
    const l10n::Messages &messages, const QString &key, const QMap<QString, core::LogValue> &params);
// A nested message is rendered (a command label may itself be a raw text); others as plain text.
QString translateLogParam(const l10n::Messages &messages, const core::LogValue &value);

// HH:MM:SS in local time.
QString formatLogTime(const QDateTime &time);

} // namespace admin
