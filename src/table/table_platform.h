// The hash table's only contact with the operating system: private heaps, the
// process heap and the heap entry points found by name. Everything else in
// src/table is portable C++ (the processor's features come from
// base/processor_features.h).
//
// The entry points are the kernel's heap functions (ntdll's RtlAllocateHeap,
// RtlReAllocateHeap, RtlFreeHeap; kernel32's GetProcessHeap), looked up once by
// name; a table keeps copies of them and calls them directly. The native build
// of the portable core (table_platform_posix.cpp) gives the same contract on
// the C heap: a private heap is a list of blocks freed together.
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

}  // namespace table_platform
