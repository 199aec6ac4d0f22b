#pragma once

#include "core/log_entry.h"

#include <QStringView>

namespace core {

// The readable name of a raw NTCONTROL command for the event log: a "cmdLabel..." message
// for the commands people know, else "raw" carrying the text itself.
LogMessage commandLabel(QStringView command);

} // namespace core
