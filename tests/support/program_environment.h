#pragma once

#include <QString>

namespace testing {

// Points the program's folders (per-user, local data, the XDG ones) and its single-instance lock
// into `root`, and gives it settings in English without the automatic update check, as the
// program started by a test expects. False when the settings could not be written.
bool prepareProgramEnvironment(const QString &root);

} // namespace testing
