// The packet buffers' allocator in the native build of the portable core (the
// DLL takes process_heap.cpp): blocks of the C heap.
#include "bridge/process_heap.h"

#include <cstdlib>

void* ProcessHeapAllocZeroed(size_t size) { return std::calloc(1, size == 0 ? 1 : size); }

void* ProcessHeapAlloc(size_t size) { return std::malloc(size == 0 ? 1 : size); }

void ProcessHeapFree(void* block) { std::free(block); }
