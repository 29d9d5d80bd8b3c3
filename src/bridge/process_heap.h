// Blocks from the Windows process heap, the one allocator behind the packet
// writer's and reader's owned buffers. Kept here so that the packet code
// itself needs no Windows header.
#pragma once

#include <cstddef>

// A zero-filled block of size bytes, or null when none could be had.
void* ProcessHeapAllocZeroed(size_t size);

// A block of size bytes whose contents are not set, for a caller that writes
// all it reads; null when none could be had.
void* ProcessHeapAlloc(size_t size);

// Gives a block from either function back; null is ignored.
void ProcessHeapFree(void* block);
