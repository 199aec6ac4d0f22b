#include "platform/freed_memory.h"

#include <windows.h>

namespace platform {

void returnFreedMemory()
{
    // Joins free blocks and gives back the pages they leave unused.
    HeapCompact(GetProcessHeap(), 0);
}

} // namespace platform
