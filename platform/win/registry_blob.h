#pragma once

// Plain Win32, no Qt: compiled by the Windows build and by the mingw-w64 check.

#include <optional>
#include <string>
#include <vector>

namespace platform::win {

inline constexpr const wchar_t *productRegistryKey = L"SOFTWARE\\kestrava";

// REG_BINARY value under HKEY_CURRENT_USER\<subKey>; the key is created when missing.
bool writeRegistryBinary(const std::wstring &subKey, const std::wstring &name, const std::vector<unsigned char> &blob);

// The value's bytes (its registry type is not tested); nothing when the key or value is
// missing, unreadable or empty.
std::optional<std::vector<unsigned char>> readRegistryBinary(const std::wstring &subKey, const std::wstring &name);

bool deleteRegistryValue(const std::wstring &subKey, const std::wstring &name);

}  // namespace platform::win
