#include "admin/web_transfer_lookup.h"

#include <dlfcn.h>

namespace admin {

void *loadedModuleEntry(const char *, const char *entry)
{
    // The global scope holds the program and the libraries it was linked with: a module loaded
    // on purpose (local scope) is not found here, nor is anything loaded by asking.
    return ::dlsym(RTLD_DEFAULT, entry);
}

void *openModuleFile(const char *path, std::string &error)
{
    // A name with a slash is opened as it stands, never looked up.
    void *module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char *why = ::dlerror();
        error = why ? why : "unknown error";
    }
    return module;
}

void *moduleFileEntry(void *module, const char *entry)
{
    return ::dlsym(module, entry);
}

void closeModuleFile(void *module)
{
    ::dlclose(module);
}

} // namespace admin
