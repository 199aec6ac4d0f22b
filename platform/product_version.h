#pragma once

#include <QString>

#include <optional>

namespace platform {

// The running program's product version. Windows reads ProductVersion from the program's
// version resource and gives none when it cannot; other systems give the value compiled in
// from the CMake project version.
std::optional<QString> readProductVersion();

} // namespace platform
