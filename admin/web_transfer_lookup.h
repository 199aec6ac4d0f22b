#pragma once

// Looks up an entry of a library that is already in the process, without loading anything.
// Plain C++ with no Qt types, so the Windows one builds with the bare Win32 tool chain as well.

namespace admin {

// The address of the exported function `entry` of the loaded library whose file name is
// `moduleFile` (Windows: by that module's handle), or of any library in the process's global
// scope (elsewhere); null when there is none.
void *loadedModuleEntry(const char *moduleFile, const char *entry);

} // namespace admin
