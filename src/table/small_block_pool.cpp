/*
 * Serves small requests from fixed-size slots cut out of heap pages. Allocate maps the size to a
 * class and takes the lowest free slot of the first page on that class's partial list; Free finds
 * the page again through the reference stored just before the block. The page's used count decides
 * when it changes lists or is given up. Create must run first, since both paths compute slot
 * positions from the class sizes it fills in. Nothing here locks, so calls on one pool must not
 * overlap.
 */
#include "table/small_block_pool.h"

#include <cstddef>
#include <cstring>

// The bitmap starts right after this header, so adding a field here shrinks the room for slots;
// BlocksPerPage accounts for it through sizeof(Page).
struct SmallBlockPool::Page {
  Page* next;
  Page** prev_link;
  uint8_t* data;
  uint32_t used;
  uint32_t summary;
  // bitmap words follow

  uint32_t* bitmap() { return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(this) + sizeof(Page)); }
};

namespace {

constexpr uint32_t kBackReference = sizeof(void*);

constexpr uint32_t BlockSizeOfClass(int index) {
  return index < 8 ? 8u * (index + 1) : index < 20 ? 64u + 16u * (index - 7)
                                    : index < 28 ? 256u + 32u * (index - 19)
                                                 : 512u + 64u * (index - 27);
}

// Blocks per page of each class. Every page leaves room to spare: at most
// one block less than 16384 / (block size + 4), and never more than fit
// beside the header and bitmap.
constexpr uint16_t kBlocksPerPage[SmallBlockPool::kClassCount] = {
    1024, 813, 581, 452, 370, 313, 272, 239, 194, 162, 140, 123, 109, 98, 90, 82, 76, 70,
    66,   62,  55,  49,  45,  41,  38,  35,  32,  30,  27,  24,  22,  20,  18, 17, 15, 14};

// How many slots fit beside a header of the given size and the bitmap.
constexpr uint32_t FittingBlocks(uint32_t block_size, uint32_t header) {
  uint32_t n = (SmallBlockPool::kPageSize - header) / (block_size + kBackReference);
  // One 32-bit summary word covers 32 bitmap words of 32 bits, so a page can track at most 1024
  // blocks.
  if (n > 1024) n = 1024;
  while (header + 4 * ((n + 31) / 32) + n * (block_size + kBackReference) > SmallBlockPool::kPageSize) --n;
  return n;
}

constexpr uint32_t BlocksPerPage(int index, uint32_t header) {
  const uint32_t fitting = FittingBlocks(BlockSizeOfClass(index), header);
  // The table's count may not fit where pointers take 8 bytes. With a 32-byte header, 8-byte
  // blocks fit only 1014 times, not 1024.
  return kBlocksPerPage[index] < fitting ? kBlocksPerPage[index] : fitting;
}

template <typename PageT>
void Unlink(PageT* page) {
  *page->prev_link = page->next;
  // prev_link points at whichever pointer refers to this page, a list head or another page's next,
  // so unlinking needs no list argument.
  if (page->next) page->next->prev_link = page->prev_link;
}

template <typename PageT>
void PushFront(PageT** head, PageT* page) {
  page->next = *head;
  if (page->next) page->next->prev_link = &page->next;
  page->prev_link = head;
  *head = page;
}

}  // namespace

SmallBlockPool* SmallBlockPool::Create(const PoolHeap& heap) {
  if (!heap.heap || !heap.allocate) return nullptr;
  // No constructor runs: the zero fill is what makes the page lists and the spare list start
  // empty.
  void* memory = heap.allocate(heap.heap, table_platform::kZeroMemory, sizeof(SmallBlockPool));
  if (!memory) return nullptr;
  SmallBlockPool* pool = static_cast<SmallBlockPool*>(memory);
  for (int i = 0; i < kClassCount; ++i) {
    SizeClass& c = pool->classes_[i];
    c.block_size = BlockSizeOfClass(i);
    c.page_size = kPageSize;
    c.blocks_per_page = BlocksPerPage(i, sizeof(Page));
    c.bitmap_words = (c.blocks_per_page + 31) / 32;
  }
  return pool;
}

// Rounds up to the class whose block size holds the request and must stay in step with
// BlockSizeOfClass. Size 100 gives 8 + 51 / 16 - 1 = 10, the class of 112-byte blocks.
int SmallBlockPool::ClassOf(uint32_t size) {
  if (size == 0) size = 8;
  if (size <= 64) return static_cast<int>((size + 7) / 8) - 1;
  if (size <= 256) return 8 + static_cast<int>((size - 64 + 15) / 16) - 1;
  if (size <= 512) return 20 + static_cast<int>((size - 256 + 31) / 32) - 1;
  if (size <= 1024) return 28 + static_cast<int>((size - 512 + 63) / 64) - 1;
  return -1;
}

void* SmallBlockPool::Allocate(const PoolHeap& heap, uint32_t size) {
  const int index = ClassOf(size);
  if (index < 0) return heap.allocate(heap.heap, 0, size);
  SizeClass& c = classes_[index];
  Page* page = c.partial_head;
  if (!page) {
    if (spare_count_ > 0) {
      page = spare_head_;
      spare_head_ = page->next;
      --spare_count_;
    } else {
      page = static_cast<Page*>(heap.allocate(heap.heap, 0, kPageSize));
      if (!page) return nullptr;
    }
    // A spare page may come from another class, so its data pointer, counters and bitmap are all
    // set again for this one.
    page->next = nullptr;
    page->used = 0;
    page->prev_link = &c.partial_head;
    page->data = reinterpret_cast<uint8_t*>(page->bitmap() + c.bitmap_words);
    page->summary = 0xFFFFFFFFu;
    // Bits beyond blocks_per_page are set too but never handed out: the lowest bit goes first, and
    // the page leaves the partial list once used reaches the limit.
    std::memset(page->bitmap(), 0xFF, 4 * c.bitmap_words);
    c.partial_head = page;
  }
  uint32_t* bitmap = page->bitmap();
  // A page on the partial list has a free block, so neither word is 0 here; __builtin_ctz is
  // undefined for 0.
  const uint32_t w = static_cast<uint32_t>(__builtin_ctz(page->summary));
  const uint32_t b = static_cast<uint32_t>(__builtin_ctz(bitmap[w]));
  bitmap[w] &= ~(1u << b);
  if (bitmap[w] == 0) page->summary &= ~(1u << w);
  const uint32_t block_index = w * 32 + b;
  if (++page->used == c.blocks_per_page) {
    Unlink(page);
    PushFront(&c.full_head, page);
  }
  // With 112-byte blocks and 4-byte references, word 1 bit 3 is block 35, at offset 35 * 116 =
  // 4060.
  uint8_t* slot = page->data + block_index * (c.block_size + kBackReference);
  std::memcpy(slot, &page, sizeof page);
  return slot + kBackReference;
}

void SmallBlockPool::Free(const PoolHeap& heap, void* block, uint32_t size) {
  if (!block) return;
  const int index = ClassOf(size);
  if (index < 0) {
    heap.release(heap.heap, 0, block);
    return;
  }
  SizeClass& c = classes_[index];
  uint8_t* slot = static_cast<uint8_t*>(block) - kBackReference;
  Page* page;
  std::memcpy(&page, slot, sizeof page);
  const uint32_t block_index = static_cast<uint32_t>(slot - page->data) / (c.block_size + kBackReference);
  uint32_t* bitmap = page->bitmap();
  const uint32_t w = block_index / 32;
  // Tested before the bit is set: a word that was 0 had its summary bit cleared by Allocate.
  if (bitmap[w] == 0) page->summary |= 1u << w;
  bitmap[w] |= 1u << (block_index % 32);
  const uint32_t was_used = page->used;
  if (page->used > 0) --page->used;
  if (was_used == c.blocks_per_page) {
    Unlink(page);
    PushFront(&c.partial_head, page);
    // Classes have at least 14 blocks per page, so a page that was full cannot be empty now.
    return;
  }
  if (page->used != 0) return;
  // The only partial page of a small class stays ready for the next request.
  if (!page->next && c.block_size <= 128 && c.partial_head == page) return;
  // Must precede the spare push, which overwrites next while Unlink still needs it.
  Unlink(page);
  if (spare_count_ < kMaxSparePages) {
    page->next = spare_head_;
    spare_head_ = page;
    ++spare_count_;
  } else {
    heap.release(heap.heap, 0, page);
  }
}

SmallBlockPool::ClassInfo SmallBlockPool::Info(int class_index) const {
  const SizeClass& c = classes_[class_index];
  return {c.block_size, c.page_size, c.blocks_per_page, c.bitmap_words};
}

const void* SmallBlockPool::PageOf(const void* block) {
  const void* page;
  std::memcpy(&page, static_cast<const uint8_t*>(block) - kBackReference, sizeof page);
  return page;
}

const void* SmallBlockPool::PartialHead(int class_index) const { return classes_[class_index].partial_head; }
const void* SmallBlockPool::FullHead(int class_index) const { return classes_[class_index].full_head; }

int SmallBlockPool::PartialPages(int class_index) const {
  int n = 0;
  for (const Page* p = classes_[class_index].partial_head; p; p = p->next) ++n;
  return n;
}

int SmallBlockPool::FullPages(int class_index) const {
  int n = 0;
  for (const Page* p = classes_[class_index].full_head; p; p = p->next) ++n;
  return n;
}

uint32_t SmallBlockPool::UsedBlocks(const void* page) const { return static_cast<const Page*>(page)->used; }
