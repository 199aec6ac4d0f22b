#pragma once

#include "core/log_entry.h"

#include <QString>

namespace admin {

// A failed install's text, as the installer gives it and the update state keeps it, read as a
// message of the catalogue: the operator reads the failure in the chosen language, with what
// is technical (an HTTP status, an address, the system's own error) kept as a value. A text
// of no known kind stays as it is.
core::LogMessage updateFailureMessage(const QString &error);

// The event-log entry of a failed install of `version`.
core::LogMessage updateFailedLogMessage(const QString &version, const QString &error);

} // namespace admin
