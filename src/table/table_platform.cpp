/*
 * Wraps the Windows heap calls, looks up the raw heap functions by name and probes the processor
 * for vector instruction support.
 */
#include "table/table_platform.h"

#include <windows.h>

#include <cpuid.h>

namespace table_platform {

HeapEntryPoints FindHeapEntryPoints() {
  // An entry point that cannot be found stays null, so callers must check before calling it.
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
  // The size is 64-bit; without this test a 32-bit build would cut 0x100000010 down to 16 and
  // return a far too small block.
  if (!heap || size > static_cast<uint64_t>(SIZE_MAX) - 64) return nullptr;
  return HeapAlloc(heap, HEAP_ZERO_MEMORY, static_cast<SIZE_T>(size));
}

HeapHandle ProcessHeap() { return GetProcessHeap(); }

namespace {

__attribute__((target("xsave"))) uint64_t ReadXcr0() { return __builtin_ia32_xgetbv(0); }

}  // namespace

ProcessorFeatures ProbeProcessor() {
  ProcessorFeatures features;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
  features.sse2 = (edx >> 26) & 1;
  features.ssse3 = (ecx >> 9) & 1;
  features.sse42 = (ecx >> 20) & 1;
  // Saved now because the leaf 7 query overwrites ecx.
  const bool osxsave = (ecx >> 27) & 1;
  const bool avx = (ecx >> 28) & 1;
  unsigned ebx7 = 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx7, &ecx, &edx) && osxsave && avx && ((ebx7 >> 5) & 1)) {
    // xgetbv faults unless OSXSAVE is set, hence the earlier test. Mask 0x6 requires the system to
    // preserve both XMM and YMM registers.
    const uint64_t xcr0 = ReadXcr0();
    features.avx2 = (xcr0 & 0x6) == 0x6;
  }
  return features;
}

}  // namespace table_platform
