#pragma once

// Plain C++, no Qt: what the program does around its application object, on each system. The
// Windows side is compiled by the Windows build and by the mingw-w64 check.

#include <string>
#include <vector>

namespace runner::os {

// Before the application object: on Windows the console and COM; elsewhere nothing.
void prepareProcess();
// After the event loop: releases what prepareProcess took.
void finishProcess();
// The program's arguments without the program path, as UTF-8: from GetCommandLineW on Windows,
// from argv (UTF-8 already) elsewhere.
std::vector<std::string> commandLineArgumentsUtf8(int argc, char **argv);

} // namespace runner::os
