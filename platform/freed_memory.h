#pragma once

namespace platform {

// Hands memory that the allocator holds free back to the operating system. The allocator keeps
// what the program frees for later use; after a screen that held a large answer closes, most of
// that memory has no later use, and an answer parsed on a worker thread leaves it with that
// thread's own pool, which the window's thread never draws on.
void returnFreedMemory();

} // namespace platform
