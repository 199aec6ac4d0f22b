/*
 * Asks the shell for one of two per-user folders and copies the path before the shell's buffer is
 * freed; a failed call leaves the text empty.
 */
#include "platform/win/known_folders.h"

#include <windows.h>

#include <shlobj.h>

namespace platform::win {

std::wstring knownFolderPath(KnownFolder folder)
{
    const KNOWNFOLDERID &id = folder == KnownFolder::roamingAppData ? FOLDERID_RoamingAppData : FOLDERID_LocalAppData;
    PWSTR path = nullptr;
    std::wstring text;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr)
        text = path;
    ::CoTaskMemFree(path); // also when the call failed
    return text;
}

} // namespace platform::win
