#pragma once

#include <QString>

namespace platform {

// The product version as major.minor.patch. Windows reads ProductVersion from the
// running program's version resource; other systems use the value compiled in from
// the same CMake project version.
QString productVersion();

} // namespace platform
