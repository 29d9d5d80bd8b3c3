// The size-class pool: classes, page filling, the partial/full lists, the
// kept page of small classes and the spare list.
#include <gtest/gtest.h>

#include <vector>

#include "table/hash_support.h"
#include "table/hash_table.h"
#include "table/small_block_pool.h"

namespace {

// Gives each test a private heap and a pool drawing its pages from it. Tests may leave blocks
// allocated: TearDown destroys the whole heap, and no pointer obtained from the pool may be used
// after that.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& points = InitHashSupport().entry_points;
    heap_ = {table_platform::CreatePrivateHeap(), points.allocate, points.release};
    ASSERT_NE(heap_.heap, nullptr);
    pool_ = SmallBlockPool::Create(heap_);
    ASSERT_NE(pool_, nullptr);
  }
  void TearDown() override { table_platform::DestroyPrivateHeap(heap_.heap); }

  PoolHeap heap_{};
  SmallBlockPool* pool_ = nullptr;
};

TEST_F(PoolTest, SizeClasses) {
  // Sizes round up to the next class. The step grows with the size: 8 bytes up to 64, 16 up to
  // 256, 32 up to 512 and 64 up to 1024. So 65 becomes 80 and 257 becomes 288, and even a request
  // for 0 bytes gets a block of 8.
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 8},     {1, 8},     {8, 8},     {9, 16},    {64, 64},
                                                 {65, 80},   {256, 256}, {257, 288}, {512, 512}, {513, 576},
                                                 {1024, 1024}};
  for (auto [size, block] : cases) {
    const int index = SmallBlockPool::ClassOf(size);
    ASSERT_GE(index, 0) << size;
    EXPECT_EQ(pool_->Info(index).block_size, block) << size;
  }
  EXPECT_EQ(SmallBlockPool::ClassOf(1025), -1);
  // A request above 1024 bytes comes straight from the heap: no page of it.
  void* big = pool_->Allocate(heap_, 1025);
  ASSERT_NE(big, nullptr);
  for (int i = 0; i < SmallBlockPool::kClassCount; ++i) EXPECT_EQ(pool_->PartialHead(i), nullptr);
  pool_->Free(heap_, big, 1025);
}

TEST_F(PoolTest, BlocksPerPageAndBitmapWords) {
  // Columns are block size, blocks per page and bitmap words, with one bit per block. Class 8
  // stops at 1024 blocks, the capacity of its 32 words, although the page has room for more; 813
  // blocks of 16 need 26 words.
  const uint32_t expected[][3] = {
      {8, 1024, 32}, {16, 813, 26}, {24, 581, 19}, {32, 452, 15}, {40, 370, 12}, {48, 313, 10}, {56, 272, 9},
      {64, 239, 8},  {80, 194, 7},  {96, 162, 6},  {112, 140, 5}, {128, 123, 4}, {144, 109, 4}, {160, 98, 4},
      {176, 90, 3},  {192, 82, 3},  {208, 76, 3},  {224, 70, 3},  {240, 66, 3},  {256, 62, 2},  {288, 55, 2},
      {320, 49, 2},  {352, 45, 2},  {384, 41, 2},  {416, 38, 2},  {448, 35, 2},  {480, 32, 1},  {512, 30, 1},
      {576, 27, 1},  {640, 24, 1},  {704, 22, 1},  {768, 20, 1},  {832, 18, 1},  {896, 17, 1},  {960, 15, 1},
      {1024, 14, 1}};
  for (int i = 0; i < SmallBlockPool::kClassCount; ++i) {
    const auto info = pool_->Info(i);
    EXPECT_EQ(info.block_size, expected[i][0]);
    EXPECT_EQ(info.blocks_per_page, expected[i][1]) << info.block_size;
    EXPECT_EQ(info.bitmap_words, expected[i][2]) << info.block_size;
    EXPECT_EQ(info.page_size, 16384u);
    // Header, bitmap and slots must fit the page, each slot taking 4 bytes more than its block.
    // Class 16 fits exactly: 20 + 104 + 813 * 20 = 16384.
    EXPECT_LE(20 + 4 * info.bitmap_words + info.blocks_per_page * (info.block_size + 4), 16384u);
  }
}

TEST_F(PoolTest, The813thBlockOfClass16FillsAPage) {
  const int c = SmallBlockPool::ClassOf(16);
  std::vector<uint8_t*> blocks;
  for (int i = 0; i < 813; ++i) blocks.push_back(static_cast<uint8_t*>(pool_->Allocate(heap_, 16)));
  const void* page = SmallBlockPool::PageOf(blocks[0]);
  for (uint8_t* b : blocks) ASSERT_EQ(SmallBlockPool::PageOf(b), page);
  // Lowest index first, slots of 20 bytes after a 124-byte header.
  const uint8_t* base = static_cast<const uint8_t*>(page);
  // The header is 20 bytes plus 26 bitmap words, hence 124, and the block begins after the 4 extra
  // bytes of its slot. The last one starts at 124 + 16240 + 4 = 16368 and ends with the page.
  EXPECT_EQ(blocks[0], base + 124 + 4);
  EXPECT_EQ(blocks[812], base + 124 + 812 * 20 + 4);
  EXPECT_EQ(blocks[812] + 16, base + 16384);
  EXPECT_EQ(pool_->PartialHead(c), nullptr);
  EXPECT_EQ(pool_->FullHead(c), page);

  // With no partial page left, this request has to bring in a second page, which becomes the head
  // of the partial list.
  uint8_t* next = static_cast<uint8_t*>(pool_->Allocate(heap_, 16));
  EXPECT_NE(SmallBlockPool::PageOf(next), page);
  EXPECT_EQ(pool_->PartialHead(c), SmallBlockPool::PageOf(next));
  EXPECT_EQ(pool_->PartialPages(c), 1);
  EXPECT_EQ(pool_->FullPages(c), 1);

  // Freeing one block of the full page puts it at the head of the partial
  // list, and the next request gets exactly that block.
  pool_->Free(heap_, blocks[400], 16);
  EXPECT_EQ(pool_->PartialHead(c), page);
  EXPECT_EQ(pool_->PartialPages(c), 2);
  EXPECT_EQ(pool_->FullPages(c), 0);
  // The freed block was the one gap in its page, so taking it again moves the page back to the
  // full list. The newer page has many free blocks but is passed over, since it is no longer at
  // the head.
  EXPECT_EQ(pool_->Allocate(heap_, 16), blocks[400]);
  EXPECT_EQ(pool_->FullHead(c), page);
}

// 128 is the largest class whose last page stays in place when it empties; the next test shows 144
// behaving differently. Keeping the page spares a class that alternates between one block and none
// from fetching a page each time.
TEST_F(PoolTest, TheOnlyPageOfASmallClassIsKept) {
  const int c = SmallBlockPool::ClassOf(128);
  void* block = pool_->Allocate(heap_, 128);
  const void* page = SmallBlockPool::PageOf(block);
  pool_->Free(heap_, block, 128);
  EXPECT_EQ(pool_->PartialHead(c), page);
  EXPECT_EQ(pool_->UsedBlocks(page), 0u);
  EXPECT_EQ(pool_->SpareCount(), 0u);
  EXPECT_EQ(pool_->Allocate(heap_, 128), block);
}

TEST_F(PoolTest, EmptiedPagesOfLargerClassesGoToTheSpareListThenTheHeap) {
  const int c = SmallBlockPool::ClassOf(144);
  const uint32_t per_page = pool_->Info(c).blocks_per_page;
  std::vector<void*> blocks;
  // 109 blocks fit a page of this class, so 654 requests fill six pages and leave no partial one.
  for (uint32_t i = 0; i < 6 * per_page; ++i) blocks.push_back(pool_->Allocate(heap_, 144));
  EXPECT_EQ(pool_->FullPages(c), 6);
  std::vector<const void*> pages;
  for (int p = 0; p < 6; ++p) {
    // Pages were filled one after another, so block p * per_page is the first of page p, and the
    // inner loop empties exactly that page.
    pages.push_back(SmallBlockPool::PageOf(blocks[p * per_page]));
    for (uint32_t i = 0; i < per_page; ++i) pool_->Free(heap_, blocks[p * per_page + i], 144);
    EXPECT_EQ(pool_->SpareCount(), p < 5 ? p + 1u : 5u) << p;
  }
  EXPECT_EQ(pool_->PartialPages(c), 0);
  EXPECT_EQ(pool_->FullPages(c), 0);
  // The heap got the sixth page back; spare pages serve any class, newest
  // first.
  void* reused = pool_->Allocate(heap_, 8);
  // The sixth page found the spare list at its limit of five and did not enter it. The newest
  // spare is therefore the fifth page, index 4, now serving blocks of 8 bytes instead of 144.
  EXPECT_EQ(SmallBlockPool::PageOf(reused), pages[4]);
  EXPECT_EQ(pool_->SpareCount(), 4u);
}

TEST(HashTablePool, TablesTakeEntriesFromThePoolUnlessToldNot) {
  HashTable pooled;
  ASSERT_TRUE(pooled.Init());
  void* a = pooled.Allocate(40);
  void* b = pooled.Allocate(40);
  // Consecutive slots of one page: 44 bytes apart.
  EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 44);
  pooled.Free(a, 40);
  // The lowest free slot is taken first, so the address just released comes back even though the
  // page has unused slots behind it.
  EXPECT_EQ(pooled.Allocate(40), a);

  HashTable direct;
  // The last argument turns the pool off. Allocation, insertion and removal then have to work on
  // blocks taken singly, and removing the 50 even keys leaves 50.
  ASSERT_TRUE(direct.Init(3, 3, 16, 0.75f, 1, 1));
  void* c = direct.Allocate(40);
  ASSERT_NE(c, nullptr);
  direct.Free(c, 40);
  for (int32_t k = 0; k < 100; ++k) ASSERT_EQ(direct.Set(k, k), SetResult::kAdded);
  for (int32_t k = 0; k < 100; k += 2) ASSERT_TRUE(direct.Remove(k));
  EXPECT_EQ(direct.Count(), 50);
}

}  // namespace
