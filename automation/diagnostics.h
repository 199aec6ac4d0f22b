#pragma once

#include <QString>
#include <QStringView>

namespace automation {

// Text that came from outside (an OSC address, a slug, a group name) with every control,
// line-breaking and format character written as an escape, so one diagnostic stays one
// honest line on the console. Backslashes are doubled to keep the escapes unambiguous.
QString printable(QStringView text);

// Developer-facing lines of the automation services; they never reach the event log.
void diagnostic(const QString &line);

} // namespace automation
