/*
 * Writes, reads and deletes single values under the current user's hive. Each function opens the
 * key with only the access it needs, does its work and closes the key before returning, so no
 * handle is kept between calls.
 */
#include "platform/win/registry_blob.h"

#include <windows.h>

namespace platform::win {

long writeRegistryBinary(const std::wstring &subKey, const std::wstring &name, const std::vector<unsigned char> &blob)
{
    HKEY key = nullptr;
    LSTATUS status
        = ::RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    status = ::RegSetValueExW(key, name.c_str(), 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size()));
    ::RegCloseKey(key);
    return status;
}

std::optional<std::vector<unsigned char>> readRegistryBinary(
    const std::wstring &subKey, const std::wstring &name, std::size_t maxBytes, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD size = 0;
    // Without a buffer this asks only for the size, so the limit is tested before anything is
    // allocated: with maxBytes 1024, a value of 1024 bytes is read and one of 1025 sets tooLarge.
    LSTATUS status = ::RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, &size);
    if (status != ERROR_SUCCESS || size == 0 || size > maxBytes) {
        ::RegCloseKey(key);
        if (tooLarge && status == ERROR_SUCCESS && size > maxBytes)
            *tooLarge = true;
        return std::nullopt;
    }
    std::vector<unsigned char> bytes(size);
    // size goes in as the buffer's capacity and comes out as the bytes stored. A value that grew
    // since the first query fails here; one that shrank is trimmed by the resize.
    status = ::RegQueryValueExW(key, name.c_str(), nullptr, nullptr, bytes.data(), &size);
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS || size == 0)
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

bool deleteRegistryValue(const std::wstring &subKey, const std::wstring &name)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const LSTATUS status = ::RegDeleteValueW(key, name.c_str());
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

} // namespace platform::win
