// The hash table's only contact with the operating system and the processor:
// private heaps, the process heap, the heap entry points found by name, and the
// processor's feature flags. Everything else in src/table is portable C++.
//
// The entry points are the kernel's heap functions (ntdll's RtlAllocateHeap,
// RtlReAllocateHeap, RtlFreeHeap; kernel32's GetProcessHeap), looked up once by
// name; a table keeps copies of them and calls them directly. The native build
// of the portable core (table_platform_posix.cpp) gives the same contract on
// the C heap: a private heap is a list of blocks freed together.
// ProbeProcessor (processor_features.cpp) serves both.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && defined(__i386__)
#define TABLE_SYSTEM_CALL __attribute__((stdcall))
#else
#define TABLE_SYSTEM_CALL
#endif

namespace table_platform {

using HeapHandle = void*;
using AllocateFn = void*(TABLE_SYSTEM_CALL*)(HeapHandle heap, uint32_t flags, size_t size);
using ReallocateFn = void*(TABLE_SYSTEM_CALL*)(HeapHandle heap, uint32_t flags, void* block, size_t size);
using FreeFn = uint8_t(TABLE_SYSTEM_CALL*)(HeapHandle heap, uint32_t flags, void* block);
using ProcessHeapFn = HeapHandle(TABLE_SYSTEM_CALL*)();

// Flag of the entry points: the block comes back zero-filled.
constexpr uint32_t kZeroMemory = 0x00000008;

struct HeapEntryPoints {
  AllocateFn allocate = nullptr;
  ReallocateFn reallocate = nullptr;
  FreeFn release = nullptr;
  ProcessHeapFn process_heap = nullptr;
};

// Looks the four entry points up by name.
HeapEntryPoints FindHeapEntryPoints();

// A growable private heap (no options, no maximum); null on failure.
HeapHandle CreatePrivateHeap();
// Frees the heap and every block in it at once.
void DestroyPrivateHeap(HeapHandle heap);
// A zero-filled block of the heap; null on failure or when size does not fit.
void* AllocateZeroed(HeapHandle heap, uint64_t size);
// The process heap.
HeapHandle ProcessHeap();

struct ProcessorFeatures {
  bool sse2 = false;
  bool ssse3 = false;
  bool sse42 = false;
  bool avx2 = false;
};

// CPUID leaf 1 (SSE2: EDX bit 26; SSSE3: ECX bit 9; SSE4.2: ECX bit 20) and,
// for AVX2, OSXSAVE and AVX (leaf 1 ECX bits 27, 28), leaf 7 EBX bit 5, and
// XGETBV(0) bits 1-2.
ProcessorFeatures ProbeProcessor();

}  // namespace table_platform
