#include "platform/freed_memory.h"

#include <cstdlib> // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void returnFreedMemory()
{
#if defined(__GLIBC__)
    // Every pool, not only the top of the main one: free pages inside a pool are given back too.
    malloc_trim(0);
#endif
}

} // namespace platform
