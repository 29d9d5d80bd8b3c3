// Set-up, Init's normalisation of kinds, capacity and load factor, release,
// and lookup in both hash forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "table/hash_table.h"
#include "table_test_support.h"

namespace {

using table_test::HashForm;
using table_test::ScopedHashForm;

// Checks a HashTable from outside. Each test sets up its own tables, calls them, and compares the
// answers with fixed numbers. Settings that have no getter are read from the Serialize image: the
// load factor as four bytes at offset 16, then flags at 20, 24 and 28. The growth threshold is
// seen indirectly, by inserting until BucketCount doubles. The tables share no entries, but the
// hash form is switched from outside them, so the tests that loop over both forms build new tables
// for each one.
TEST(HashTableInit, DefaultsWithNoArguments) {
  HashTable table;
  ASSERT_TRUE(table.Init());
  EXPECT_EQ(table.KeyType(), 3);
  EXPECT_EQ(table.ValueType(), 3);
  EXPECT_EQ(table.BucketCount(), 16u);
  EXPECT_EQ(table.Count(), 0);
  // Threshold 12: the 12th insertion keeps 16 buckets, the 13th doubles.
  for (int32_t k = 1; k <= 12; ++k) ASSERT_EQ(table.Set(k, k), SetResult::kAdded);
  EXPECT_EQ(table.BucketCount(), 16u);
  // Pool on: a small block comes from a pool page, which refers back to it.
  void* block = table.Allocate(24);
  ASSERT_NE(block, nullptr);
  // Free is told the size again, and it is the same 24 that Allocate was asked for.
  table.Free(block, 24);
  // Order off: no positions.
  EXPECT_EQ(table.PositionOf(1), 0);
  // Auto-shrink on and load factor 0.75 show in the binary form.
  const auto bytes = table.Serialize();
  ASSERT_TRUE(bytes);
  float factor;
  // Copying the bytes avoids reading a float through a byte pointer, which need not be aligned for
  // it.
  std::memcpy(&factor, bytes->data() + 16, 4);
  EXPECT_EQ(factor, 0.75f);
  EXPECT_EQ((*bytes)[20], 1);  // auto-shrink
  EXPECT_EQ((*bytes)[24], 0);  // no-pool
  EXPECT_EQ((*bytes)[28], 0);  // keep-order
}

TEST(HashTableInit, CapacityBecomesAPowerOfTwoFrom16To2To30) {
  // The request is rounded down to a power of two, never up: 100 gives 64 and 20 gives 16.
  // Anything below 16, negatives included, gives 16, and 0x7FFFFFFF gives 2^30, the largest power
  // of two an int32_t holds.
  const std::pair<int32_t, uint32_t> cases[] = {
      {0, 16}, {15, 16}, {-5, 16}, {16, 16}, {20, 16}, {100, 64}, {4096, 4096},
      {static_cast<int32_t>(0x80000000u), 16}, {0x7FFFFFFF, 1u << 30},
  };
  for (auto [capacity, buckets] : cases) {
    HashTable table;
    if (buckets == 1u << 30) {
      // 2^30 buckets need 4 GB: the 32-bit process cannot have them, and Init
      // says so instead of using a short array.
      EXPECT_FALSE(table.Init(3, 3, capacity));
      // A failed Init leaves no buckets behind, the same state as a table that was never set up.
      EXPECT_EQ(table.BucketCount(), 0u);
      continue;
    }
    ASSERT_TRUE(table.Init(3, 3, capacity)) << capacity;
    EXPECT_EQ(table.BucketCount(), buckets) << capacity;
  }
}

TEST(HashTableInit, LoadFactorOutsideTheOpenUnitIntervalBecomesDefault) {
  // The threshold is 64 times the factor with the fraction dropped: 0.9 gives 57.6, so 57. 1e-8
  // lies inside the interval but is still replaced by 0.75, so the lower limit is a little above
  // zero. NAN is replaced too.
  const std::pair<float, int> cases[] = {
      // load factor, threshold of 64 buckets
      {1.0f, 48}, {0.0f, 48}, {-3.0f, 48}, {1e-8f, 48}, {NAN, 48}, {0.5f, 32}, {0.9f, 57},
  };
  for (auto [factor, threshold] : cases) {
    HashTable table;
    ASSERT_TRUE(table.Init(3, 3, 64, factor));
    const auto bytes = table.Serialize();
    float stored;
    std::memcpy(&stored, bytes->data() + 16, 4);
    // A threshold of 48 marks the rows that fall back to 0.75; no factor that is kept in these
    // rows gives 48.
    EXPECT_EQ(stored, threshold == 48 ? 0.75f : factor) << factor;
    // The threshold shows as the count at which the table doubles.
    for (int32_t k = 1; k <= threshold; ++k) table.Set(k, 0);
    EXPECT_EQ(table.BucketCount(), 64u) << factor;
    // The key is new, so this is one entry past the threshold: with 0.5, 32 entries keep 64
    // buckets and the 33rd makes 128.
    table.Set(threshold + 1, 0);
    EXPECT_EQ(table.BucketCount(), 128u) << factor;
  }
}

TEST(HashTableInit, KindsAreNormalisedWithTheirTags) {
  // The kinds asked for, the kinds the getters should report, and the tag of a lookup that finds
  // nothing.
  struct Case {
    int32_t key, value;
    int32_t key_kind, value_kind;
    uint32_t tag;
  };
  // As key kinds, 2 and 5 turn into 3 while 4, 10 and 11 stay. As value kinds, 0, 9 and 1000 turn
  // into 3, but 99 stays 99 even though its miss carries the same tag as kind 3.
  const Case cases[] = {
      {5, 3, 3, 3, 0x80000301},   {4, 4, 4, 4, 0x80000401},   {10, 10, 10, 10, 0x80000004},
      {11, 11, 11, 11, 0x80000005}, {2, 2, 3, 2, 0x80000201}, {3, 5, 3, 5, 0x80000501},
      {3, 6, 3, 6, 0x80000601},   {3, 7, 3, 7, 0x80000002},   {3, 8, 3, 8, 0x80000003},
      {3, 9, 3, 3, 0x80000301},   {3, 99, 3, 99, 0x80000301}, {0, 0, 3, 3, 0x80000301},
      {-1, 1000, 3, 3, 0x80000301},
  };
  for (const Case& c : cases) {
    HashTable table;
    ASSERT_TRUE(table.Init(c.key, c.value));
    EXPECT_EQ(table.KeyType(), c.key_kind) << c.key;
    EXPECT_EQ(table.ValueType(), c.value_kind) << c.value;
    // Starting from true proves that Get itself writes false on a miss.
    bool found = true;
    EXPECT_EQ(table.Get(1, found).tag(), c.tag) << c.value;
    EXPECT_FALSE(found);
  }
}

TEST(HashTableInit, SetUpTableAnswersNothingFound) {
  HashTable table;
  bool found = true;
  const TaggedValue value = table.Get(1, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(value.tag(), 0x80000301u);
  EXPECT_EQ(value.bits(), 0u);
  EXPECT_EQ(table.Set(1, 2), SetResult::kRefused);
  EXPECT_FALSE(table.Contains(1));
  EXPECT_FALSE(table.Remove(1));
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.BucketCount(), 0u);
  // The kind reads 0 until Init runs; an Init asked for kind 0 would report 3 instead.
  EXPECT_EQ(table.KeyType(), 0);
  EXPECT_EQ(table.FindKeyInText("abc"), -1);
  EXPECT_EQ(table.Allocate(16), nullptr);
  EXPECT_FALSE(table.Serialize());
  // The one element is a marker that shows whether Keys touches the caller's list.
  TableList list{TaggedValue(0x80000301, 5)};
  EXPECT_EQ(table.Keys(list), 0);
  EXPECT_EQ(list.size(), 1u);  // never initialised: the variable is left alone
  TaggedValue key, value2;
  EXPECT_FALSE(table.Next(key, value2));
}

TEST(HashTableInit, SecondInitEmptiesAndReleaseKeepsKinds) {
  HashTable table;
  ASSERT_TRUE(table.Init(10, 10));
  table.Set("a", "1");
  table.Set("b", "2");
  // Init on a filled table drops the old entries and takes the new value kind and capacity.
  ASSERT_TRUE(table.Init(10, 11, 32));
  EXPECT_EQ(table.Count(), 0);
  EXPECT_FALSE(table.Contains("a"));
  EXPECT_EQ(table.BucketCount(), 32u);

  table.Set("c", ByteBuffer{1, 2});
  table.Release();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.BucketCount(), 0u);
  EXPECT_EQ(table.KeyType(), 10);
  EXPECT_EQ(table.ValueType(), 11);
  bool found = true;
  // The kinds outlive Release, so the miss carries the tag of kind 11 and not the 0x80000301 of a
  // table never set up.
  EXPECT_EQ(table.Get("c", found).tag(), 0x80000005u);
  EXPECT_FALSE(found);
  // Released with kinds set: the list is replaced by an empty one.
  TableList list{TaggedValue(0x80000301, 5)};
  EXPECT_EQ(table.Values(list), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(table.Serialize());
  table.Release();  // twice is harmless
}

TEST(HashTableInit, ShallowCopySharesTheStorageUntilDetached) {
  HashTable table;
  ASSERT_TRUE(table.Init(10, 3));
  table.Set("x", 7);
  {
    HashTable copy = table.ShallowCopy();
    bool found = false;
    EXPECT_EQ(copy.Get("x", found).AsInt32(), 7);
    EXPECT_TRUE(found);
    // Detach cuts the copy off from the shared storage before its destructor runs at the end of
    // the block, so the original must still hold "x" afterwards.
    copy.Detach();
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_FALSE(copy.Contains("x"));
  }
  EXPECT_TRUE(table.Contains("x"));
}

TEST(HashTableInit, TextKeysGoToTheBucketOfTheirHashsLowBits) {
  for (HashForm form : {HashForm::kCrc, HashForm::kMultiply}) {
    // Declared before the table, so it is destroyed after it and all hashing of the table happens
    // under one form.
    ScopedHashForm scope(form);
    HashTable table;
    ASSERT_TRUE(table.Init(10, 3));
    EXPECT_EQ(table.HashText("abc") & 15, form == HashForm::kCrc ? 13u : 2u) << Name(form);
    // Bucket order (ascending buckets, insertion order inside one) is the
    // order of Keys without keep-order.
    const std::vector<std::string> inserted = {"abc", "q", "名称", "zz", "hello", "x1", "x2", "x3", "7"};
    // Nine keys stay under the threshold of 12, so there are still 16 buckets and the mask 15
    // below stays right.
    for (const std::string& key : inserted) ASSERT_EQ(table.Set(key, 0), SetResult::kAdded);
    std::vector<std::string> expected = inserted;
    // The sort has to be stable: keys in the same bucket compare equal and must stay in insertion
    // order, as in their chain.
    std::stable_sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
      return (table.HashText(a.c_str()) & 15) < (table.HashText(b.c_str()) & 15);
    });
    TableList keys;
    ASSERT_EQ(table.Keys(keys), 9);
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].text(), expected[i]) << Name(form) << i;
  }
}

TEST(HashTableInit, LookupFindsKeysOfEveryKindInBothForms) {
  for (HashForm form : {HashForm::kCrc, HashForm::kMultiply}) {
    ScopedHashForm scope(form);
    HashTable ints, longs, texts, buffers;
    ASSERT_TRUE(ints.Init(3, 3));
    ASSERT_TRUE(longs.Init(4, 3));
    ASSERT_TRUE(texts.Init(10, 3));
    ASSERT_TRUE(buffers.Init(11, 3));
    // 200 entries push each table through five doublings, from 16 to 512 buckets, so lookups also
    // cover entries that were moved.
    for (int32_t i = 0; i < 200; ++i) {
      ints.Set(i * 7919, i);
      // The low 32 bits of these keys are all zero, so only the upper half tells them apart.
      longs.Set(int64_t{i} << 33, i);
      texts.Set("key" + std::to_string(i), i);
      buffers.Set(ByteBuffer{static_cast<uint8_t>(i), 0, static_cast<uint8_t>(i >> 3)}, i);
    }
    for (int32_t i = 0; i < 200; ++i) {
      bool found = false;
      EXPECT_EQ(ints.Get(i * 7919, found).AsInt32(), i);
      EXPECT_TRUE(found);
      EXPECT_EQ(longs.Get(int64_t{i} << 33, found).AsInt32(), i);
      EXPECT_TRUE(found);
      EXPECT_EQ(texts.Get("key" + std::to_string(i), found).AsInt32(), i);
      EXPECT_TRUE(found);
      EXPECT_EQ(buffers.Get(ByteBuffer{static_cast<uint8_t>(i), 0, static_cast<uint8_t>(i >> 3)}, found).AsInt32(), i);
      EXPECT_TRUE(found);
    }
    // Stored keys are multiples of 2^33, so this one is absent although its low half equals
    // theirs.
    EXPECT_FALSE(longs.Contains(int64_t{1} << 32));
    // A prefix of all the stored keys must not match any of them.
    EXPECT_FALSE(texts.Contains("key"));
    EXPECT_FALSE(texts.Contains(""));
    EXPECT_FALSE(texts.Contains(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(buffers.Contains(ByteBuffer{}));
    // Keys of a kind the table does not hold are not found.
    EXPECT_FALSE(texts.Contains(5));
    EXPECT_FALSE(ints.Contains("5"));
  }
}

TEST(HashTableInit, EmptyTextValueIsFoundAsEmpty) {
  HashTable table;
  ASSERT_TRUE(table.Init(10, 10));
  ASSERT_EQ(table.Set("k", ""), SetResult::kAdded);
  bool found = false;
  // A miss in a text table carries this same tag, so found is what tells a stored empty text from
  // an absent key.
  const TaggedValue value = table.Get("k", found);
  EXPECT_TRUE(found);
  EXPECT_EQ(value.tag(), 0x80000004u);
  EXPECT_TRUE(value.text().empty());
}

}  // namespace
