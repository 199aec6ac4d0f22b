#pragma once

// Plain Win32, no Qt: compiled by the Windows build and by the mingw-w64 check.

namespace runner::win {

// Opens a console of the process's own and points stdout and stderr at it.
void attachConsole();

// Writes to the parent's console when started from one; opens a console of its own
// under a debugger; otherwise stays without one. Then initialises COM for the thread.
void prepareProcess();

// Releases COM at the end of the run.
void finishProcess();

}  // namespace runner::win
