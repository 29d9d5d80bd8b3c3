// The table's heap seam in the native build of the portable core (the DLL
// takes table_platform.cpp): the same contract on the C heap.
//
// A private heap is a doubly linked list of blocks, each its own malloc
// allocation behind a small header; destroying the heap frees every block on
// the list. One allocation per block keeps each block's bounds visible to a
// memory checker. The process heap is one such list that is never destroyed.
// Like the kernel's heaps these are not locked: a table is used by one thread
// at a time, and the portable core takes nothing from the process heap here.
#include "table/table_platform.h"

#include <cstdlib>
#include <new>

namespace table_platform {

namespace {

struct alignas(16) BlockHeader {
  BlockHeader* previous;
  BlockHeader* next;
};

struct PrivateHeap {
  BlockHeader* first = nullptr;
};

PrivateHeap g_process_heap;

BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

void Link(PrivateHeap* heap, BlockHeader* header) {
  header->previous = nullptr;
  header->next = heap->first;
  if (heap->first) heap->first->previous = header;
  heap->first = header;
}

void Unlink(PrivateHeap* heap, BlockHeader* header) {
  if (header->previous) {
    header->previous->next = header->next;
  } else {
    heap->first = header->next;
  }
  if (header->next) header->next->previous = header->previous;
}

bool Fits(uint64_t size) { return size <= static_cast<uint64_t>(SIZE_MAX) - sizeof(BlockHeader) - 64; }

void* Allocate(HeapHandle heap, uint32_t flags, size_t size) {
  if (!heap || !Fits(size)) return nullptr;
  const size_t total = sizeof(BlockHeader) + size;
  void* memory = (flags & kZeroMemory) ? std::calloc(1, total) : std::malloc(total);
  if (!memory) return nullptr;
  auto* header = static_cast<BlockHeader*>(memory);
  Link(static_cast<PrivateHeap*>(heap), header);
  return header + 1;
}

void* Reallocate(HeapHandle heap, uint32_t flags, void* block, size_t size) {
  if (!block) return Allocate(heap, flags, size);
  if (!heap || !Fits(size)) return nullptr;
  auto* owner = static_cast<PrivateHeap*>(heap);
  BlockHeader* header = HeaderOf(block);
  Unlink(owner, header);
  void* moved = std::realloc(header, sizeof(BlockHeader) + size);
  if (!moved) {
    Link(owner, header);
    return nullptr;
  }
  header = static_cast<BlockHeader*>(moved);
  Link(owner, header);
  return header + 1;
}

uint8_t Release(HeapHandle heap, uint32_t, void* block) {
  if (!heap || !block) return 0;
  BlockHeader* header = HeaderOf(block);
  Unlink(static_cast<PrivateHeap*>(heap), header);
  std::free(header);
  return 1;
}

HeapHandle GetProcessHeapHandle() { return &g_process_heap; }

}  // namespace

HeapEntryPoints FindHeapEntryPoints() {
  HeapEntryPoints points;
  points.allocate = Allocate;
  points.reallocate = Reallocate;
  points.release = Release;
  points.process_heap = GetProcessHeapHandle;
  return points;
}

HeapHandle CreatePrivateHeap() { return new (std::nothrow) PrivateHeap; }

void DestroyPrivateHeap(HeapHandle heap) {
  if (!heap || heap == &g_process_heap) return;
  auto* owner = static_cast<PrivateHeap*>(heap);
  for (BlockHeader* header = owner->first; header;) {
    BlockHeader* next = header->next;
    std::free(header);
    header = next;
  }
  delete owner;
}

void* AllocateZeroed(HeapHandle heap, uint64_t size) {
  if (!Fits(size)) return nullptr;
  return Allocate(heap, kZeroMemory, static_cast<size_t>(size));
}

HeapHandle ProcessHeap() { return &g_process_heap; }

}  // namespace table_platform
