#pragma once

// Plain Win32, no Qt: compiled by the Windows build and by the mingw-w64 check.

#include <string>
#include <vector>

namespace runner::win {

// UTF-16 to UTF-8 with WC_ERR_INVALID_CHARS: an absent text, an invalid one (an
// unpaired surrogate) or a failed conversion gives the empty text.
std::string toUtf8(const wchar_t *text);

// CommandLineToArgvW(GetCommandLineW()) without the program path, each argument
// converted by toUtf8. A failed split gives the empty list.
std::vector<std::string> commandLineArgumentsUtf8();

// The same split of a given command line; the first entry (the program) is dropped.
std::vector<std::string> splitCommandLineUtf8(const wchar_t *commandLine);

}  // namespace runner::win
