/*
 * Tells a first instance from a later one by the error code that CreateMutexW sets even when it
 * succeeds.
 */
#include "platform/win/named_mutex.h"

#include <windows.h>

namespace platform::win {

NamedMutexOutcome takeNamedMutex(const std::wstring &name)
{
    HANDLE handle = ::CreateMutexW(nullptr, FALSE, name.c_str());
    // Read at once, before another system call can overwrite it.
    const DWORD code = ::GetLastError();
    if (handle == nullptr)
        return { NamedMutexResult::error, code };
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_ACCESS_DENIED) {
        ::CloseHandle(handle);
        return { NamedMutexResult::alreadyRunning, code };
    }
    return { NamedMutexResult::firstInstance, code };
}

} // namespace platform::win
