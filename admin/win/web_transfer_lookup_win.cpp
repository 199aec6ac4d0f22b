#include "admin/web_transfer_lookup.h"

#include <windows.h>

namespace admin {

void *loadedModuleEntry(const char *moduleFile, const char *entry)
{
    // GetModuleHandleA never loads: it only finds a module that is already in the process.
    const HMODULE module = ::GetModuleHandleA(moduleFile);
    if (!module)
        return nullptr;
    return reinterpret_cast<void *>(::GetProcAddress(module, entry));
}

} // namespace admin
