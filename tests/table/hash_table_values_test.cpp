// What value slots hold: 16-bit arithmetic in its own width, slots written at
// their own width whatever the width of a pointer, and booleans kept as the
// 4 bytes they are given. Needs no Windows: the native lane runs it too, under
// the sanitizers and with 8-byte pointers, where a store past an entry or an
// overflowing product is reported.
#include <gtest/gtest.h>

#include <cstdint>

#include "table/hash_table.h"

namespace {

void PutWord(ByteBuffer& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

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
    ASSERT_EQ(table.Set(1, TableValue(c.start)), SetResult::kAdded);
    TaggedValue result;
    EXPECT_TRUE(table.Accumulate(1, TableValue(c.operand), c.operation, &result)) << c.start << " " << c.operand;
    EXPECT_EQ(result.bits(), c.result) << c.start << " " << c.operand << " op " << c.operation;
    bool found = false;
    EXPECT_EQ(table.Get(1, found).bits(), c.result);
  }
}

// Entries of 4-byte values are the smallest there are; without the pool each
// is a block of its own, so a slot written wider than 4 bytes runs past it.
TEST(HashTableValues, FourByteSlotsAreWrittenWithinTheirEntries) {
  for (int32_t key_kind : {3, 4}) {
    for (int32_t value_kind : {2, 3, 5, 7}) {
      for (uint32_t keep_order : {0u, 1u}) {
        HashTable table;
        ASSERT_TRUE(table.Init(key_kind, value_kind, 16, 0.75f, 1, 1, keep_order));
        for (int32_t k = 1; k <= 40; ++k) ASSERT_EQ(table.Set(k, TableValue(k * 3)), SetResult::kAdded);
        for (int32_t k = 1; k <= 40; k += 2) ASSERT_EQ(table.Set(k, TableValue(k * 5)), SetResult::kReplaced);
        for (int32_t k = 1; k <= 40; k += 4) ASSERT_TRUE(table.Remove(k));
        EXPECT_EQ(table.Count(), 30);
        for (int32_t k = 1; k <= 40; ++k) {
          bool found = false;
          const TaggedValue value = table.Get(k, found);
          EXPECT_EQ(found, k % 4 != 1) << key_kind << " " << value_kind << " " << k;
          if (!found) continue;
          HashTable expected;
          ASSERT_TRUE(expected.Init(3, value_kind));
          expected.Set(1, TableValue(k % 2 == 1 ? k * 5 : k * 3));
          EXPECT_EQ(value.bits(), expected.Get(1, found).bits()) << key_kind << " " << value_kind << " " << k;
        }
      }
    }
  }
}

TEST(HashTableValues, BooleansKeepTheFourBytesTheyAreGiven) {
  HashTable table;
  ASSERT_TRUE(table.Init(3, 7));
  ASSERT_EQ(table.Set(1, TableValue(0x00010002)), SetResult::kAdded);
  ASSERT_EQ(table.Set(2, TableValue(true)), SetResult::kAdded);
  ASSERT_EQ(table.Set(3, TableValue(false)), SetResult::kAdded);
  bool found = false;
  EXPECT_EQ(table.Get(1, found).bits(), 0x00010002u);
  EXPECT_TRUE(table.Get(1, found).AsBool());
  EXPECT_EQ(table.Get(2, found).bits(), 1u);
  EXPECT_EQ(table.Get(3, found).bits(), 0u);
  EXPECT_TRUE(table.ContainsValue(TableValue(0x00010002)));
  TableList keys;
  EXPECT_EQ(table.FindKeysByValue(TableValue(true), keys), 1);

  // A stored table's boolean bytes come back as they went in.
  ByteBuffer buffer;
  for (uint32_t v : {0u, 3u, 7u, 16u, 0x3F400000u, 1u, 0u, 0u, 0u, 0u, 1u}) PutWord(buffer, v);
  PutWord(buffer, 5);                              // key
  buffer.insert(buffer.end(), {0x02, 0x00, 0x01, 0x00});  // value
  buffer[0] = static_cast<uint8_t>(buffer.size());
  HashTable loaded;
  ASSERT_TRUE(loaded.Load(buffer));
  EXPECT_EQ(loaded.Get(5, found).bits(), 0x00010002u);
  EXPECT_EQ(*loaded.Serialize(), buffer);
}

}  // namespace
