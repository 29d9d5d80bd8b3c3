// What value slots hold: 16-bit arithmetic in its own width. Needs no
// Windows: the native lane runs it too, under the sanitizers, where an
// overflowing product is reported.
#include <gtest/gtest.h>

#include <cstdint>

#include "table/hash_table.h"

namespace {

TEST(HashTableValues, SixteenBitArithmeticWrapsInSixteenBits) {
  struct Case {
    int16_t start, operand;
    int32_t operation;
    uint16_t result;
  };
  const Case cases[] = {
      {-1, -1, 2, 1},            // 65535 * 65535 as 16-bit values
      {300, 300, 2, 24464},      // 90000 mod 65536
      {-32768, -1, 2, 0x8000},   // the most negative value times -1 is itself
      {-32768, 2, 2, 0},
      {255, 257, 2, 0xFFFF},
      {32767, 1, 0, 0x8000},
      {-32768, 1, 1, 0x7FFF},
      {-7, 2, 3, 0xFFFD},        // division truncates toward zero
  };
  for (const Case& c : cases) {
    HashTable table;
    ASSERT_TRUE(table.Init(3, 2));
    ASSERT_EQ(table.Set(1, TableValue(c.start)), 1);
    TaggedValue result;
    EXPECT_TRUE(table.Accumulate(1, TableValue(c.operand), c.operation, &result)) << c.start << " " << c.operand;
    EXPECT_EQ(result.bits(), c.result) << c.start << " " << c.operand << " op " << c.operation;
    bool found = false;
    EXPECT_EQ(table.Get(1, found).bits(), c.result);
  }
}

}  // namespace
