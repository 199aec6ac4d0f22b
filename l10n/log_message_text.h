#pragma once

#include "core/log_entry.h"
#include "l10n/app_localizations.h"

namespace l10n {

// Event-log entries store a key and values; these render them in the catalogue's language at the
// moment they are shown, so switching the language re-renders entries written before the switch.

// The message of an entry: a log… or cmdLabel… key with its values, "raw" with its text, or any other
// key shown as the key itself (an entry from a newer writer stays readable).
QString translateLogMessage(const AppLocalizations &catalogue, const core::LogMessage &message);
QString translateLogKey(
    const AppLocalizations &catalogue, QStringView key, const QMap<QString, core::LogValue> &params);
// A text unchanged, an integer as decimal digits, a nested message rendered.
QString translateLogParam(const AppLocalizations &catalogue, const core::LogValue &value);

} // namespace l10n
