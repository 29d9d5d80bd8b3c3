// Searches by value, lists, the iteration cursor and keys inside a text.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "table/hash_table.h"
#include "table_test_support.h"

namespace {

using table_test::HashForm;
using table_test::ScopedHashForm;

// Positions are byte positions counted from 1, and a GBK character takes two bytes: in the third
// case the match follows one such character and so starts at 3. The leftmost match wins, and among
// keys matching there the shortest.
TEST(HashTableSearch, FindKeyInText) {
  struct Case {
    std::vector<const char*> keys;
    std::string text;
    int32_t position;
    std::string matched;
  };
  const Case cases[] = {
      {{"ab", "abc"}, "xxabcd", 3, "ab"},
      {{"abc", "ab"}, "xxabcd", 3, "ab"},  // the shortest key at the leftmost place
      {{"bc"}, "名bc", 3, "bc"},            // GBK lead byte: whole characters
      {{"\xFB\xB3"}, "名称", -1, ""},       // a trail and a lead byte never start a match
      {{"称"}, "名称", 3, "称"},
      {{"cd", "x"}, "abcd", 3, "cd"},
      {{"zz"}, "abcd", -1, ""},
      {{"abcd"}, "abc", -1, ""},
      {{"a"}, "", -1, ""},
      {{"b"}, std::string("a\xB0"), -1, ""},  // a lead byte ends the text: read alone
      // Keys hashed a word at a time are found by the search's running hash.
      {{"名称abcdefgh", "bcdefghij"}, "xx称abcdbcdefghij名称abcdefghij", 9, "bcdefghij"},
      {{"名称abcdefgh", "cdefghijk"}, "xx名称abcdefghijk", 3, "名称abcdefgh"},
  };
  for (HashForm form : {HashForm::kCrc, HashForm::kMultiply}) {
    // The form is chosen before each table is set up, so that the same cases run through both hash
    // computations.
    ScopedHashForm scope(form);
    for (const Case& c : cases) {
      HashTable table;
      ASSERT_TRUE(table.Init(10, 3));
      for (const char* key : c.keys) table.Set(key, 1);
      // A value no case expects as a match: finding it afterwards shows that a failed search
      // leaves the caller's text alone.
      GbkText matched = "old";
      EXPECT_EQ(table.FindKeyInText(c.text, &matched), c.position) << Name(form) << " " << c.text;
      EXPECT_EQ(matched, c.position > 0 ? c.matched : "old") << Name(form) << " " << c.text;
    }
  }
  // A table with integer keys reports no match, even where the text spells one of its keys in
  // digits.
  HashTable numbers;
  ASSERT_TRUE(numbers.Init(3, 3));
  numbers.Set(1, 1);
  EXPECT_EQ(numbers.FindKeyInText("1"), -1);
  HashTable empty;
  ASSERT_TRUE(empty.Init(10, 3));
  EXPECT_EQ(empty.FindKeyInText("abc"), -1);
}

TEST(HashTableSearch, FindKeyInTextFrom) {
  HashTable table;
  ASSERT_TRUE(table.Init(10, 3));
  table.Set("ab", 1);
  struct Case {
    std::optional<int32_t> start;
    int32_t position;
  };
  // The text holds the key at 1 and 3. Starting at 2 finds the second one; starting at 4 leaves a
  // single byte, too short for the key, and 5 is past the end. Zero, negative and absent starts
  // search from the beginning.
  for (Case c : {Case{2, 3}, Case{5, -1}, Case{4, -1}, Case{1, 1}, Case{0, 1}, Case{-9, 1}, Case{3, 3},
                 Case{std::nullopt, 1}}) {
    GbkText matched;
    uint32_t length = 0;
    EXPECT_EQ(table.FindKeyInTextFrom("abab", &matched, c.start, &length), c.position) << c.start.value_or(-100);
    if (c.position > 0) {
      EXPECT_EQ(matched, "ab");
      EXPECT_EQ(length, 2u);
    }
  }
}

TEST(HashTableSearch, IterationGivesEveryEntryOnceThenFalseUntilRewind) {
  HashTable table;
  ASSERT_TRUE(table.Init(10, 10));
  table.Set("a", "1");
  table.Set("b", "2");
  table.Set("c", "3");
  TaggedValue key, value;
  std::set<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(table.Next(key, value));
    // Each value was set so that its distance from '1' equals its key's distance from 'a'; a
    // mismatch would mean that key and value came from different entries.
    EXPECT_EQ(value.text()[0] - '1', key.text()[0] - 'a');
    seen.insert(key.text());
  }
  EXPECT_EQ(seen.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(table.Next(key, value));
  EXPECT_FALSE(table.NextKey(key));
  // Next, NextKey and NextValue move one common cursor. After the rewind, one NextKey and two
  // NextValue calls use up the three entries, so the fourth call fails.
  table.Rewind();
  EXPECT_TRUE(table.NextKey(key));
  EXPECT_TRUE(table.NextValue(value));
  EXPECT_TRUE(table.NextValue(value));
  EXPECT_FALSE(table.NextValue(value));
}

TEST(HashTableSearch, RemovingTheCurrentEntryContinuesWithTheNextOne) {
  // Chains: bucket 1 holds 1, 17, 33; bucket 2 holds 2.
  for (int32_t remove_at : {0, 1, 2}) {
    HashTable t;
    ASSERT_TRUE(t.Init(3, 3, 16, 0.75f, 0));
    // 1, 17 and 33 all leave 1 when divided by 16, so they share a chain. Removing at step 0, 1 or
    // 2 takes its first, middle or last entry, and the last case makes the cursor cross to the
    // next bucket.
    for (int32_t k : {1, 17, 33, 2}) t.Set(k, k);
    std::vector<int32_t> order;
    TaggedValue key;
    for (int i = 0; t.NextKey(key); ++i) {
      order.push_back(key.AsInt32());
      if (i == remove_at) {
        ASSERT_TRUE(t.Remove(key.AsInt32()));
      }
    }
    // The removed key is still in the list, because it was handed out before its removal; what
    // matters is that no other key is skipped or repeated.
    EXPECT_EQ(order, (std::vector<int32_t>{1, 17, 33, 2})) << remove_at;
  }
}

TEST(HashTableSearch, ValueSearches) {
  HashTable texts;
  ASSERT_TRUE(texts.Init(3, 10));
  texts.Set(1, "x");
  texts.Set(2, "yy");
  texts.Set(17, "x");
  texts.Set(3, "");
  // Starts with an unrelated element. The size of 2 after the search shows that the list is
  // replaced and not extended, and a search without matches leaves it empty.
  TableList list{TaggedValue(0x80000301, 99)};
  EXPECT_EQ(texts.FindKeysByValue("x", list), 2);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].AsInt32(), 1);  // bucket 1: 1 then 17
  EXPECT_EQ(list[1].AsInt32(), 17);
  EXPECT_TRUE(texts.ContainsValue("yy"));
  EXPECT_FALSE(texts.ContainsValue("y"));
  EXPECT_FALSE(texts.ContainsValue(""));  // an empty value never matches
  EXPECT_EQ(texts.FindKeysByValue("", list), 0);
  EXPECT_TRUE(list.empty());

  HashTable reals;
  ASSERT_TRUE(reals.Init(3, 6));
  reals.Set(1, 0.0);
  reals.Set(2, NAN);
  // Reals are compared as numbers, not as bit patterns: -0.0 equals 0.0 although the sign bit
  // differs, and NaN equals nothing, itself included.
  EXPECT_TRUE(reals.ContainsValue(-0.0));
  EXPECT_FALSE(reals.ContainsValue(NAN));
  EXPECT_TRUE(reals.ContainsValue(0));  // an integer search value is converted

  HashTable longs;
  ASSERT_TRUE(longs.Init(4, 4));
  // Both numbers have 32 zero bits at the bottom, so a key or value cut to its lower half would
  // come back as 0 and fail the comparisons below.
  longs.Set(int64_t{1} << 40, int64_t{5} << 33);
  EXPECT_EQ(longs.FindKeysByValue(int64_t{5} << 33, list), 1);
  EXPECT_EQ(list[0].AsInt64(), int64_t{1} << 40);
  EXPECT_EQ(list[0].tag(), 0x80000401u);
  EXPECT_FALSE(longs.ContainsValue(5));
}

TEST(HashTableSearch, KeysAndValuesInInsertionOrderWithKeepOrder) {
  const std::vector<std::string> inserted = {"k5", "k1", "名称", "k9", "a", "b", "c"};
  for (uint32_t keep_order : {0u, 1u}) {
    HashTable table;
    ASSERT_TRUE(table.Init(10, 11, 16, 0.75f, 1, 0, keep_order));
    for (const std::string& key : inserted) table.Set(key, ByteBuffer(key.begin(), key.end()));
    // An empty value is still an entry: it is counted and listed, and its slot keeps the binary
    // tag with no bytes.
    table.Set("empty", ByteBuffer{});
    TableList keys, values;
    ASSERT_EQ(table.Keys(keys), 8);
    ASSERT_EQ(table.Values(values), 8);
    std::vector<std::string> order;
    for (size_t i = 0; i < keys.size(); ++i) {
      order.push_back(keys[i].text());
      EXPECT_EQ(keys[i].tag(), 0x80000004u);
      EXPECT_EQ(values[i].tag(), 0x80000005u);
      EXPECT_EQ(std::string(values[i].bytes().begin(), values[i].bytes().end()),
                keys[i].text() == "empty" ? "" : keys[i].text());
    }
    std::vector<std::string> with_empty = inserted;
    with_empty.push_back("empty");
    if (keep_order) {
      EXPECT_EQ(order, with_empty);
    } else {
      // Bucket order: the same as iteration.
      std::vector<std::string> iterated;
      TaggedValue key;
      while (table.NextKey(key)) iterated.push_back(key.text());
      // Without keep-order the sequence itself is not fixed by the test, just that Keys and the
      // cursor agree on it.
      EXPECT_EQ(order, iterated);
    }
  }
}

TEST(HashTableSearch, GetIntoWritesOnlyWhenFound) {
  HashTable table;
  ASSERT_TRUE(table.Init(10, 10));
  table.Set("k", "v");
  // The caller's value is filled beforehand, so that the failed lookup can be seen to leave it
  // untouched.
  TaggedValue value(0x80000004, 0);
  value.SetText("before");
  EXPECT_FALSE(table.GetInto("absent", value));
  EXPECT_EQ(value.text(), "before");
  EXPECT_TRUE(table.GetInto("k", value));
  EXPECT_EQ(value.text(), "v");
}

}  // namespace
