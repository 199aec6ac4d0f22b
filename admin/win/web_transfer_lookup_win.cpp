/*
 * Works through the Win32 loader, either on a library the process already holds or on one opened
 * from a full path. A module handle travels as a plain pointer: openModuleFile gives it,
 * moduleFileEntry looks names up in it, and closeModuleFile gives it back last. loadedModuleEntry
 * takes no reference on the module it finds, so nothing has to be closed after it.
 */
#include "admin/web_transfer_lookup.h"

#include <windows.h>

#include <cstdio>

namespace admin {

void *loadedModuleEntry(const char *moduleFile, const char *entry)
{
    // GetModuleHandleA never loads: it only finds a module that is already in the process.
    const HMODULE module = ::GetModuleHandleA(moduleFile);
    if (!module)
        return nullptr;
    return reinterpret_cast<void *>(::GetProcAddress(module, entry));
}

void *openModuleFile(const char *path, std::string &error)
{
    // With -1 as input length the count includes the closing null: an ASCII path of 10 characters
    // gives 11.
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    std::wstring wide(length > 0 ? std::size_t(length) : 0, L'\0');
    if (length <= 0 || ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), length) != length) {
        error = "the path is not valid UTF-8";
        return nullptr;
    }
    // A full path loads that file; its own dependencies are looked for beside it first.
    const HMODULE module = ::LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        // Read before any other call can overwrite it.
        const DWORD code = ::GetLastError();
        char text[256] = {};
        const DWORD size = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
            text, sizeof text, nullptr);
        std::string message(text, size);
        // System texts end in a line break; without it the number follows on the same line, as in
        // "Access is denied. (error 5)".
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
            message.pop_back();
        char number[32];
        std::snprintf(number, sizeof number, "error %lu", static_cast<unsigned long>(code));
        error = message.empty() ? std::string(number) : message + " (" + number + ")";
    }
    return module;
}

void *moduleFileEntry(void *module, const char *entry)
{
    return reinterpret_cast<void *>(::GetProcAddress(static_cast<HMODULE>(module), entry));
}

void closeModuleFile(void *module)
{
    ::FreeLibrary(static_cast<HMODULE>(module));
}

} // namespace admin
