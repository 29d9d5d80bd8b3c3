// The Windows heap seam of the table (table_platform_posix.cpp is the native
// build's).
#include "table/table_platform.h"

#include <windows.h>

namespace table_platform {

HeapEntryPoints FindHeapEntryPoints() {
  HeapEntryPoints points;
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  if (ntdll) {
    points.allocate = reinterpret_cast<AllocateFn>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlAllocateHeap")));
    points.reallocate = reinterpret_cast<ReallocateFn>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlReAllocateHeap")));
    points.release = reinterpret_cast<FreeFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlFreeHeap")));
  }
  if (kernel32) {
    points.process_heap = reinterpret_cast<ProcessHeapFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel32, "GetProcessHeap")));
  }
  return points;
}

HeapHandle CreatePrivateHeap() { return HeapCreate(0, 0, 0); }

void DestroyPrivateHeap(HeapHandle heap) {
  if (heap) HeapDestroy(heap);
}

void* AllocateZeroed(HeapHandle heap, uint64_t size) {
  if (!heap || size > static_cast<uint64_t>(SIZE_MAX) - 64) return nullptr;
  return HeapAlloc(heap, HEAP_ZERO_MEMORY, static_cast<SIZE_T>(size));
}

HeapHandle ProcessHeap() { return GetProcessHeap(); }

}  // namespace table_platform
