#include "admin/web_transfer_lookup.h"

#include <dlfcn.h>

namespace admin {

void *loadedModuleEntry(const char *, const char *entry)
{
    // The global scope holds the program and the libraries it was linked with: a module loaded
    // on purpose (local scope) is not found here, nor is anything loaded by asking.
    return ::dlsym(RTLD_DEFAULT, entry);
}

} // namespace admin
