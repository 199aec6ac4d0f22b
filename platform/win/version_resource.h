#pragma once

// Plain Win32, no Qt: compiled by the Windows build and by the mingw-w64 check.

#include <string>

namespace platform::win {

// Reads "\StringFileInfo\040904E4\ProductVersion" from the version resource of the
// given module file (the running program when empty). Empty when there is none.
std::wstring readProductVersion(const std::wstring &modulePath = {});

}  // namespace platform::win
