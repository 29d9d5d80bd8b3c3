#include "bridge/process_heap.h"

#include <windows.h>

void* ProcessHeapAllocZeroed(size_t size) {
  HANDLE heap = GetProcessHeap();
  return heap ? HeapAlloc(heap, HEAP_ZERO_MEMORY, size) : nullptr;
}

void ProcessHeapFree(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}
