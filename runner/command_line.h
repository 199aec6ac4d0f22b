#pragma once

#include <QStringList>

namespace runner {

// The program's arguments as texts, without the program path, in order and unread.
// Windows takes them from GetCommandLineW (UTF-16, converted through UTF-8); other
// systems from argv, which is UTF-8 there.
QStringList commandLineArgumentsUtf8(int argc, char **argv);

}  // namespace runner
