/*
 * Takes and returns packet blocks on the Windows process heap; both allocating functions share one
 * helper and differ only in the zero-fill flag.
 */
#include "bridge/process_heap.h"

#include <windows.h>

namespace {

void* Allocate(size_t size, DWORD flags) {
  HANDLE heap = GetProcessHeap();
  return heap ? HeapAlloc(heap, flags, size) : nullptr;
}

}  // namespace

void* ProcessHeapAllocZeroed(size_t size) { return Allocate(size, HEAP_ZERO_MEMORY); }

void* ProcessHeapAlloc(size_t size) { return Allocate(size, 0); }

void ProcessHeapFree(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}
