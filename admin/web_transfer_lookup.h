#pragma once

// Opening the web module and finding its entry, one implementation per platform (posix/, win/).
// Plain C++ with no Qt types, so the Windows one builds with the bare Win32 tool chain as well.

#include <string>

namespace admin {

// The address of the exported function `entry` of the loaded library whose file name is
// `moduleFile` (Windows: by that module's handle), or of any library in the process's global
// scope (elsewhere); null when there is none. Never loads anything.
void *loadedModuleEntry(const char *moduleFile, const char *entry);

// Loads the library at `path` (a full path; UTF-8 on Windows, the file system's encoding
// elsewhere) and no other file: no search path, no variant of the name. Null on failure, with
// the system's reason in `error`.
void *openModuleFile(const char *path, std::string &error);
// An exported function of a library `openModuleFile` gave, or null.
void *moduleFileEntry(void *module, const char *entry);
void closeModuleFile(void *module);

} // namespace admin
