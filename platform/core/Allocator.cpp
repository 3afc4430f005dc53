/*
 * Fixes both malloc thresholds by hand, which also stops glibc from adjusting them itself.
 */
#include "platform/core/Allocator.h"

#include <malloc.h>

namespace platform::Allocator {

void keepFreedMemory()
{
    constexpr int HeapBlockBytes = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, HeapBlockBytes);
    mallopt(M_TRIM_THRESHOLD, 2 * HeapBlockBytes);
}

} // namespace platform::Allocator
