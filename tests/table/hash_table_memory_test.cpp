// Releasing a table is one heap destruction: the process gets its memory back.
#include <gtest/gtest.h>

#include <cstdio>

#include "table/hash_table.h"
#include "test_support.h"

namespace {

TEST(HashTableMemory, DestroyingAFullTableReturnsTheMemory) {
  for (uint32_t no_pool : {0u, 1u}) {
    // The baseline is read again for each of the two modes, so what the first pass may leave
    // behind does not count against the second.
    const uint64_t before = test::CommittedPrivateBytes();
    uint64_t filled = 0;
    {
      HashTable table;
      ASSERT_TRUE(table.Init(10, 10, 16, 0.75f, 1, no_pool));
      char key[32];
      for (int i = 0; i < 100000; ++i) {
        std::snprintf(key, sizeof key, "key number %d", i);
        ASSERT_EQ(table.Set(key, key), SetResult::kAdded);
      }
      ASSERT_EQ(table.Count(), 100000);
      filled = test::CommittedPrivateBytes();
    }
    // The inner scope has closed, so the table's destructor has run. A reading taken inside the
    // braces would still count its entries.
    const uint64_t after = test::CommittedPrivateBytes();
    EXPECT_GT(filled, before + 4'000'000) << no_pool;
    EXPECT_LT(after, before + 256 * 1024) << "committed before " << before << ", after " << after;
  }
}

}  // namespace
