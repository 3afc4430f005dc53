#pragma once

// How the process's allocator treats memory that is freed.
namespace platform::Allocator {

// Keeps freed memory for the next allocations instead of handing it back to the system at
// once: a save of a file with a large picture allocates and frees its tag several times, and
// every page handed back is faulted in again, zeroed, on the next use, which costs more than
// the save's own work. Blocks of up to 32 MB come from the heap and up to 64 MB of free heap
// is kept, where glibc's own rule ends up once it has seen such a block freed; larger blocks
// still go back when freed. Called once, first thing in main().
void keepFreedMemory();

} // namespace platform::Allocator
