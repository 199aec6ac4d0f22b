#pragma once

// Plain Win32, no Qt: compiled by the Windows build and by the mingw-w64 check.

#include <string>

namespace platform::win {

enum class NamedMutexResult { firstInstance, alreadyRunning, error };

struct NamedMutexOutcome {
    NamedMutexResult result = NamedMutexResult::error;
    unsigned long lastError = 0;
};

// CreateMutexW(nullptr, FALSE, name). The handle of the first instance is kept open
// for the life of the process; ERROR_ALREADY_EXISTS (183) and ERROR_ACCESS_DENIED (5)
// both mean another instance holds it.
NamedMutexOutcome takeNamedMutex(const std::wstring &name);

}  // namespace platform::win
