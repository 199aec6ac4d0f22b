/*
 * Sets up the console and COM before the application object and releases COM at the end, on the
 * same thread.
 */
#include "runner/win/console.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace runner::win {

void attachConsole()
{
    if (!::AllocConsole())
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

void prepareProcess()
{
    // A new console is opened only under a debugger and when the parent's cannot be attached.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        attachConsole();
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void finishProcess()
{
    ::CoUninitialize();
}

}  // namespace runner::win
