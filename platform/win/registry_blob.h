#pragma once

// Plain Win32, no Qt: compiled by the Windows build and by the mingw-w64 check.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform::win {

inline constexpr const wchar_t *productRegistryKey = L"SOFTWARE\\kestrava";

// REG_BINARY value under HKEY_CURRENT_USER\<subKey>; the key is created when missing. The
// system's status: 0 (ERROR_SUCCESS) when the value was written.
long writeRegistryBinary(const std::wstring &subKey, const std::wstring &name, const std::vector<unsigned char> &blob);

// The value's bytes (its registry type is not tested); nothing when the key or value is
// missing, unreadable or empty, and nothing when it holds more than `maxBytes`, which sets
// `tooLarge` (when given): such a value is never read.
std::optional<std::vector<unsigned char>> readRegistryBinary(
    const std::wstring &subKey, const std::wstring &name, std::size_t maxBytes, bool *tooLarge = nullptr);

bool deleteRegistryValue(const std::wstring &subKey, const std::wstring &name);

}  // namespace platform::win
