// SmallBlockPool: a hash table's size-class allocator for blocks of up to 1024
// bytes, living entirely in the table's private heap.
//
// 36 size classes (8 to 64 by 8, 80 to 256 by 16, 288 to 512 by 32, 576 to
// 1024 by 64). Each class cuts 16384-byte pages into equal slots. A page is:
//   next, prevLink (where the reference to this page is kept), data (first
//   slot), used (blocks handed out), summary (bit w: bitmap word w has a free
//   block), bitmap (bit b of word w: block w*32+b is free), then the slots:
//   a back reference to the page followed by the block itself.
// Pages with free blocks sit on the class's partial list, full pages on its
// full list. Blocks go lowest index first. An emptied page is kept in place
// when it is the only partial page of a class of at most 128 bytes; otherwise
// it goes to a spare list shared by all classes (at most 5 pages) or back to
// the heap. Requests above 1024 bytes go straight to the heap.
#pragma once

#include <cstdint>

#include "table/table_platform.h"

// The heap the pool takes its pages from, and its entry points.
struct PoolHeap {
  table_platform::HeapHandle heap;
  table_platform::AllocateFn allocate;
  table_platform::FreeFn release;
};

class SmallBlockPool {
 public:
  static constexpr int kClassCount = 36;
  static constexpr uint32_t kPageSize = 16384;
  static constexpr uint32_t kLargestBlock = 1024;
  static constexpr uint32_t kMaxSparePages = 5;

  // A zero-filled pool in the heap with its classes set up; null on failure.
  static SmallBlockPool* Create(const PoolHeap& heap);

  // A block of at least size bytes (0 counts as 8); null when the heap fails.
  void* Allocate(const PoolHeap& heap, uint32_t size);
  // Gives back a block; size must be the size it was taken with.
  void Free(const PoolHeap& heap, void* block, uint32_t size);

  // The class of a size, or -1 above 1024 bytes.
  static int ClassOf(uint32_t size);

  // Read-only views, for checks.
  struct ClassInfo {
    uint32_t block_size;
    uint32_t page_size;
    uint32_t blocks_per_page;
    uint32_t bitmap_words;
  };
  ClassInfo Info(int class_index) const;
  static const void* PageOf(const void* block);
  const void* PartialHead(int class_index) const;
  const void* FullHead(int class_index) const;
  int PartialPages(int class_index) const;
  int FullPages(int class_index) const;
  uint32_t UsedBlocks(const void* page) const;
  uint32_t SpareCount() const { return spare_count_; }

 private:
  struct Page;
  struct SizeClass {
    uint32_t block_size;
    uint32_t page_size;
    uint32_t blocks_per_page;
    uint32_t bitmap_words;
    Page* partial_head;
    Page* full_head;
  };

  SizeClass classes_[kClassCount];
  uint32_t spare_count_;
  Page* spare_head_;
};
