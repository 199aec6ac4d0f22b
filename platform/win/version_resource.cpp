/*
 * Finds the path of the module, loads its whole version block and looks up one string in it; a
 * failure at any step gives the empty text.
 */
#include "platform/win/version_resource.h"

#include <windows.h>

#include <vector>

namespace platform::win {

std::wstring readProductVersion(const std::wstring &modulePath)
{
    std::wstring path = modulePath;
    if (path.empty()) {
        std::vector<wchar_t> buffer(32768);
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A length that reaches the buffer's size means a truncated path, which would name the
        // wrong file.
        if (length == 0 || length >= buffer.size())
            return {};
        path.assign(buffer.data(), length);
    }
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return {};
    std::vector<unsigned char> block(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data()))
        return {};
    void *value = nullptr;
    UINT valueLength = 0;
    if (!::VerQueryValueW(block.data(), L"\\StringFileInfo\\040904E4\\ProductVersion", &value, &valueLength)
        || value == nullptr || valueLength == 0)
        return {};
    // value points into block, so the text is copied out. The length can count the closing null:
    // "1.2" may come as 4 characters and is trimmed to 3.
    std::wstring text(static_cast<const wchar_t *>(value), valueLength);
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

} // namespace platform::win
