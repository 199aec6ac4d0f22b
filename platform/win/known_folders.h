#pragma once

// Plain Win32, no Qt: compiled by the Windows build and by the mingw-w64 check.

#include <string>

namespace platform::win {

enum class KnownFolder { roamingAppData, localAppData };

// The current user's folder (SHGetKnownFolderPath), without a trailing separator; empty when
// the system has none.
std::wstring knownFolderPath(KnownFolder folder);

} // namespace platform::win
