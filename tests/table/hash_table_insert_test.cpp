// Insertion results, value kinds, growth and shrinking, keep-order positions,
// Accumulate, and objects through an ObjectHandler.
#include <gtest/gtest.h>

#include <float.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "table/hash_table.h"
#include "table_test_support.h"

namespace {

// Feeds keys and values to HashTable and compares the outcome exactly: result codes, raw value
// bits, bucket counts and the order of keys. KeysInOrder reads the keys back as strings in the
// order Keys gives them, which is how the keep-order test sees moves and removals. The arithmetic
// tests store a start value, call Accumulate, then read the entry again, so both the return value
// and the stored bits are checked. For objects, CountingHandler is handed to the table and its
// counter follows each clone until release; the handler has to outlive the table that uses it.
std::vector<std::string> KeysInOrder(const HashTable& table) {
  TableList keys;
  table.Keys(keys);
  std::vector<std::string> out;
  for (const TaggedValue& k : keys) out.push_back(k.text());
  return out;
}

TEST(HashTableSet, ResultsZeroToThree) {
  // Fixes the numeric codes at compile time, so reordering the enum breaks the build instead of
  // changing what callers receive.
  static_assert(static_cast<int>(SetResult::kRefused) == 0 && static_cast<int>(SetResult::kAdded) == 1 &&
                static_cast<int>(SetResult::kReplaced) == 2 && static_cast<int>(SetResult::kKept) == 3);
  HashTable table;
  ASSERT_TRUE(table.Init(10, 10));
  EXPECT_EQ(table.Set("k", "one"), SetResult::kAdded);
  // With true as third argument an existing key keeps its value, and the result says so.
  EXPECT_EQ(table.Set("k", "two", true), SetResult::kKept);
  bool found = false;
  EXPECT_EQ(table.Get("k", found).text(), "one");
  EXPECT_EQ(table.Set("k", "two"), SetResult::kReplaced);
  EXPECT_EQ(table.Get("k", found).text(), "two");
  // Empty and null text keys are refused, which is why the count below is still 1.
  EXPECT_EQ(table.Set("", "x"), SetResult::kRefused);
  EXPECT_EQ(table.Set(static_cast<const char*>(nullptr), "x"), SetResult::kRefused);
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Put("p", "q"), SetResult::kAdded);
  // Arguments of a kind the table cannot hold are refused.
  EXPECT_EQ(table.Set(5, "x"), SetResult::kRefused);
  EXPECT_EQ(table.Set("n", 5), SetResult::kRefused);
  EXPECT_EQ(table.Count(), 2);
}

TEST(HashTableSet, EveryValueKindKeepsItsBitsAndTag) {
  // One value kind, an argument to store in it, and the tag and raw bits Get must return.
  struct Case {
    int32_t kind;
    TableValue value;
    uint32_t tag;
    uint64_t bits;
  };
  double day = 45000.5;
  // Expected bits are copied out of the real numbers so that the comparison is exact, not numeric.
  uint64_t day_bits;
  std::memcpy(&day_bits, &day, 8);
  float f = 1.5f;
  uint32_t f_bits;
  std::memcpy(&f_bits, &f, 4);
  double d = -2.25;
  uint64_t d_bits;
  std::memcpy(&d_bits, &d, 8);
  // Arguments are converted to the table's kind. Integers are cut to its width: 0x12345 keeps
  // 0x2345 in kind 2, and 0x100000005 keeps 5 in kind 3. Widening to kind 4 extends the sign, so
  // -1 fills all 64 bits, while a 16-bit -2 reads back as 0xFFFE with the upper bits clear. The
  // integer 3 becomes the double 3.0 in kind 6, and 42 in kind 7 stays 42 instead of becoming 1.
  const Case cases[] = {
      {2, TableValue(int16_t{-2}), 0x80000201, 0xFFFE},
      {2, TableValue(0x12345), 0x80000201, 0x2345},
      {3, TableValue(-7), 0x80000301, 0xFFFFFFF9},
      {3, TableValue(int64_t{0x100000005}), 0x80000301, 5},
      {4, TableValue(int64_t{-1}), 0x80000401, ~0ull},
      {4, TableValue(-1), 0x80000401, ~0ull},
      {5, TableValue(1.5f), 0x80000501, f_bits},
      {5, TableValue(1.5), 0x80000501, f_bits},
      {6, TableValue(-2.25), 0x80000601, d_bits},
      {6, TableValue(3), 0x80000601, 0x4008000000000000ull},
      {7, TableValue(true), 0x80000002, 1},
      {7, TableValue(42), 0x80000002, 42},
      {8, TableValue::DateTime(day_bits), 0x80000003, day_bits},
      {8, TableValue(day), 0x80000003, day_bits},
  };
  for (const Case& c : cases) {
    HashTable table;
    ASSERT_TRUE(table.Init(3, c.kind));
    ASSERT_EQ(table.Set(1, c.value), SetResult::kAdded) << c.kind;
    bool found = false;
    const TaggedValue got = table.Get(1, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(got.tag(), c.tag) << c.kind;
    EXPECT_EQ(got.bits(), c.bits) << c.kind;
  }
  HashTable reals;
  ASSERT_TRUE(reals.Init(3, 6));
  EXPECT_EQ(reals.Set(1, "text"), SetResult::kRefused);
  HashTable ints;
  ASSERT_TRUE(ints.Init(3, 3));
  // Conversion between integers and reals goes one way: kind 6 took the integer 3 above, but kind
  // 3 refuses 1.5 instead of dropping the fraction.
  EXPECT_EQ(ints.Set(1, 1.5), SetResult::kRefused);
}

TEST(HashTableSet, TextAndBytesValuesAreCopies) {
  HashTable table;
  ASSERT_TRUE(table.Init(11, 11));
  ByteBuffer key{0, 1, 0};
  ByteBuffer value{9, 0, 8};
  ASSERT_EQ(table.Set(key, value), SetResult::kAdded);
  // Changing both buffers after Set must not reach the entry; the lookup uses the original key
  // bytes.
  key[1] = 2;
  value[0] = 1;
  bool found = false;
  const TaggedValue got = table.Get(ByteBuffer{0, 1, 0}, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(got.bytes(), (ByteBuffer{9, 0, 8}));
  // A text argument is its bytes before the first 0 byte.
  ASSERT_EQ(table.Set(std::string("ab\0cd", 5), std::string("xy\0z", 4)), SetResult::kAdded);
  EXPECT_EQ(table.Get(ByteBuffer{'a', 'b'}, found).bytes(), (ByteBuffer{'x', 'y'}));
}

TEST(HashTableSet, SetWithLengthsTakesRawBytes) {
  HashTable table;
  ASSERT_TRUE(table.Init(10, 10));
  const char raw[] = "abcdef";
  // Neither piece is followed by a 0 byte: the key is the first three bytes, "abc", and the value
  // the next two, "de", so the lengths alone decide.
  EXPECT_EQ(table.SetWithLengths(raw, 3u, raw + 3, 2u), SetResult::kAdded);
  bool found = false;
  EXPECT_EQ(table.Get("abc", found).text(), "de");
  EXPECT_TRUE(found);
  // An explicit length of 0 makes an empty key, refused just as Set refuses "".
  EXPECT_EQ(table.SetWithLengths(raw, 0u, "x", std::nullopt), SetResult::kRefused);
  // More bytes than the argument holds are refused.
  EXPECT_EQ(table.SetWithLengths(GbkText("ab"), 3u, "x", std::nullopt), SetResult::kRefused);
  EXPECT_EQ(table.SetWithLengths("ab", std::nullopt, GbkText("x"), 5u), SetResult::kRefused);
  // Without a length the text runs up to its terminating 0 byte.
  EXPECT_EQ(table.SetWithLengths("ab", std::nullopt, "xyz", std::nullopt), SetResult::kAdded);
  EXPECT_EQ(table.Get("ab", found).text(), "xyz");
  EXPECT_TRUE(table.ContainsBytes("abc", 3));
  EXPECT_FALSE(table.ContainsBytes("abc", 0));
  // A null pointer is answered with false whatever length comes with it.
  EXPECT_FALSE(table.ContainsBytes(nullptr, 3));
}

TEST(HashTableSet, ThirteenthInsertionDoublesAndRemovalShrinksTo16) {
  HashTable table;
  ASSERT_TRUE(table.Init());
  for (int32_t k = 1; k <= 12; ++k) table.Set(k, k);
  EXPECT_EQ(table.BucketCount(), 16u);
  table.Set(13, 13);
  EXPECT_EQ(table.BucketCount(), 32u);

  HashTable big;
  ASSERT_TRUE(big.Init(3, 3, 64));
  for (int32_t k = 1; k <= 10; ++k) big.Set(k, k);
  EXPECT_EQ(big.BucketCount(), 64u);
  // Nine entries are still above an eighth of 64; the next removal reaches it and halves the array
  // once.
  big.Remove(10);
  big.Remove(9);  // 64 / 8 = 8
  EXPECT_EQ(big.BucketCount(), 32u);
  EXPECT_EQ(big.Count(), 8);
  // By the same eighth, 32 buckets shrink at four entries, once key 5 is gone. 16 is the floor, so
  // the later removals change nothing more.
  for (int32_t k = 8; k >= 2; --k) big.Remove(k);
  EXPECT_EQ(big.BucketCount(), 16u);
  big.Remove(1);
  EXPECT_EQ(big.BucketCount(), 16u);
  EXPECT_EQ(big.Count(), 0);

  HashTable keep;
  // The fifth argument, 0, turns auto-shrink off: two entries in 64 buckets are well under an
  // eighth, yet the array stays.
  ASSERT_TRUE(keep.Init(3, 3, 64, 0.75f, 0));
  for (int32_t k = 1; k <= 3; ++k) keep.Set(k, k);
  keep.Remove(1);
  EXPECT_EQ(keep.BucketCount(), 64u);
}

TEST(HashTableSet, GrowthKeepsEveryEntryAndChainOrder) {
  HashTable table;
  ASSERT_TRUE(table.Init());
  // Keys 16 apart share a bucket of 16 and keep their order in it.
  for (int32_t k = 0; k < 1000; ++k) table.Set(k * 16 + 5, k);
  // 1024 buckets hold 768 entries before doubling and 2048 hold 1536, so 1000 entries end at 2048.
  EXPECT_EQ(table.BucketCount(), 2048u);
  for (int32_t k = 0; k < 1000; ++k) {
    bool found = false;
    ASSERT_EQ(table.Get(k * 16 + 5, found).AsInt32(), k);
    ASSERT_TRUE(found);
  }
  // Every key shares bucket 5 of 16: merged, the old chains follow one
  // another in ascending old bucket order, each in its own order.
  TableList before, after;
  table.Keys(before);
  // An explicit Resize may go far below what the load factor would allow: 1000 entries now share
  // 16 buckets.
  table.Resize(16);
  table.Keys(after);
  ASSERT_EQ(after.size(), 1000u);
  for (size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i].AsInt32(), before[i].AsInt32());

  // One chain of 16 buckets split by doubling: each half keeps its order.
  HashTable chain;
  ASSERT_TRUE(chain.Init());
  // Twelve entries are exactly the threshold, so the table has not grown by itself before the
  // Resize.
  for (int32_t k = 0; k < 12; ++k) chain.Set(k * 16 + 5, k);
  chain.Resize(32);
  chain.Keys(after);
  // With 32 buckets the keys of even k fall into bucket 5 and those of odd k into 21, for example
  // 37 & 31 = 5 and 21 & 31 = 21. Bucket 5 is visited first, so the even ones lead.
  const int32_t expected[] = {0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(after[i].AsInt32(), expected[i] * 16 + 5);
  table.Resize(100);  // not a power of two: ignored
  EXPECT_EQ(table.BucketCount(), 16u);
}

TEST(HashTableSet, KeepOrderThroughSetAtAndRemove) {
  HashTable table;
  // The last argument turns keep-order on; the 1 and 0 before it are auto-shrink and no-pool at
  // their default values.
  ASSERT_TRUE(table.Init(10, 10, 16, 0.75f, 1, 0, 1));
  for (const char* key : {"a", "b", "c"}) table.Set(key, key);
  EXPECT_EQ(table.PositionOf("c"), 3);
  // Positions count from 1, and a new key pushes back the entry at its position and those after
  // it.
  EXPECT_EQ(table.SetAt("d", "D", 2), SetResult::kAdded);
  EXPECT_EQ(KeysInOrder(table), (std::vector<std::string>{"a", "d", "b", "c"}));
  // For an existing key SetAt does two things: it replaces the value and moves the entry to the
  // given position.
  EXPECT_EQ(table.SetAt("c", "C", 1), SetResult::kReplaced);
  EXPECT_EQ(KeysInOrder(table), (std::vector<std::string>{"c", "a", "d", "b"}));
  EXPECT_TRUE(table.Remove("a"));
  EXPECT_EQ(KeysInOrder(table), (std::vector<std::string>{"c", "d", "b"}));
  // The sum gives 1 for "c", 2 for "d" and 3 for "b", so removing "a" must have closed the gap in
  // the positions.
  for (const char* key : {"c", "d", "b"}) EXPECT_EQ(table.PositionOf(key), 1 + (key[0] == 'd') + 2 * (key[0] == 'b'));

  const auto bytes = table.Serialize();
  ASSERT_TRUE(bytes);
  // After 44 bytes of header, each key and value is a four-byte length, low byte first, followed
  // by the text. The length counts the closing 0 byte, so "c" has length 2. Entries are written in
  // the kept order, not in bucket order.
  const ByteBuffer expected_entries = {2, 0, 0, 0, 'c', 0, 2, 0, 0, 0, 'C', 0,   // c -> C
                                       2, 0, 0, 0, 'd', 0, 2, 0, 0, 0, 'D', 0,   // d -> D
                                       2, 0, 0, 0, 'b', 0, 2, 0, 0, 0, 'b', 0};  // b -> b
  EXPECT_EQ(ByteBuffer(bytes->begin() + 44, bytes->end()), expected_entries);

  // Position 0 and positions beyond the end append; an existing key moved
  // beyond the end goes last; keep-existing leaves it.
  EXPECT_EQ(table.SetAt("e", "E", 0), SetResult::kAdded);
  EXPECT_EQ(table.SetAt("f", "F", 99), SetResult::kAdded);
  EXPECT_EQ(table.SetAt("c", "C", 99), SetResult::kReplaced);
  // Keep-existing blocks the move as well as the new value: "b" stays second, and EntryAt below
  // still reads "b", not "B".
  EXPECT_EQ(table.SetAt("b", "B", 1, true), SetResult::kKept);
  EXPECT_EQ(KeysInOrder(table), (std::vector<std::string>{"d", "b", "e", "f", "c"}));

  TaggedValue key, value;
  EXPECT_TRUE(table.EntryAt(2, &key, &value));
  EXPECT_EQ(key.text(), "b");
  EXPECT_EQ(value.text(), "b");
  // Either output may be null when the caller wants just the other one; with both null the call
  // returns false, as it does for position 0 or one past the last.
  EXPECT_TRUE(table.EntryAt(5, nullptr, &value));
  EXPECT_EQ(value.text(), "C");
  EXPECT_FALSE(table.EntryAt(6, &key, &value));
  EXPECT_FALSE(table.EntryAt(0, &key, &value));
  EXPECT_FALSE(table.EntryAt(1, nullptr, nullptr));

  HashTable unordered;
  ASSERT_TRUE(unordered.Init(10, 10));
  unordered.Set("a", "1");
  // Without keep-order there are no positions to insert at, so SetAt refuses the entry instead of
  // adding it unordered.
  EXPECT_EQ(unordered.SetAt("b", "2", 1), SetResult::kRefused);
  EXPECT_EQ(unordered.PositionOf("a"), 0);
  EXPECT_FALSE(unordered.EntryAt(1, &key, &value));
}

TEST(HashTableSet, AccumulateInTheStoredKind) {
  // Each pair is an operation and its result on 7 and 2: 0 adds, 1 subtracts, 2 multiplies and 3
  // divides, with 7 / 2 cut to 3. An unknown operation such as 7 leaves the value alone but still
  // returns true.
  const std::pair<int32_t, int32_t> operations[] = {{0, 9}, {1, 5}, {2, 14}, {3, 3}, {7, 7}};
  for (auto [operation, expected] : operations) {
    HashTable table;
    ASSERT_TRUE(table.Init(10, 3));
    table.Set("n", 7);
    TaggedValue result;
    EXPECT_TRUE(table.Accumulate("n", 2, operation, &result));
    EXPECT_EQ(result.AsInt32(), expected) << operation;
    bool found = false;
    EXPECT_EQ(table.Get("n", found).AsInt32(), expected);
  }

  // The last two fields are what Accumulate returns and the bits stored afterwards, which are
  // checked for refused operations too.
  struct Case {
    int32_t kind;
    TableValue start, operand;
    int32_t operation;
    bool done;
    uint64_t bits;
  };
  // Integer arithmetic wraps at the width of the kind: INT_MAX + 1 gives 0x80000000, and 32767 + 1
  // in kind 2 gives 0x8000. Dividing the smallest value by -1 wraps back to itself instead of
  // trapping. Division cuts toward zero, so -7 / 2 is -3, or 0xFFFFFFFD. A zero divisor returns
  // false and leaves the stored value as it was.
  const Case cases[] = {
      {3, TableValue(INT_MAX), TableValue(1), 0, true, 0x80000000u},
      {3, TableValue(INT_MIN), TableValue(-1), 3, true, 0x80000000u},
      {3, TableValue(5), TableValue(0), 3, false, 5},
      {3, TableValue(-7), TableValue(2), 3, true, 0xFFFFFFFDu},
      {2, TableValue(int16_t{-32768}), TableValue(int16_t{-1}), 3, true, 0x8000},
      {2, TableValue(int16_t{32767}), TableValue(int16_t{1}), 0, true, 0x8000},
      {2, TableValue(int16_t{3}), TableValue(int16_t{0}), 3, false, 3},
      {4, TableValue(INT64_MIN), TableValue(int64_t{-1}), 3, true, 0x8000000000000000ull},
      {4, TableValue(int64_t{1} << 40), TableValue(3), 2, true, 3ull << 40},
      {4, TableValue(int64_t{9}), TableValue(0), 3, false, 9},
  };
  for (const Case& c : cases) {
    HashTable table;
    ASSERT_TRUE(table.Init(3, c.kind));
    table.Set(1, c.start);
    EXPECT_EQ(table.Accumulate(1, c.operand, c.operation), c.done) << c.kind;
    bool found = false;
    EXPECT_EQ(table.Get(1, found).bits(), c.bits) << c.kind;
  }

  HashTable floats;
  ASSERT_TRUE(floats.Init(3, 5));
  floats.Set(1, 0.1f);
  TaggedValue result;
  EXPECT_TRUE(floats.Accumulate(1, 0.2f, 0, &result));
  EXPECT_EQ(result.AsFloat(), 0.1f + 0.2f);
  // The integer 0 is converted to the float kind first. Unlike the integer kinds, a real kind
  // accepts the zero divisor and stores infinity.
  EXPECT_TRUE(floats.Accumulate(1, 0, 3, &result));  // IEEE: no trap
  EXPECT_TRUE(std::isinf(result.AsFloat()));
  HashTable doubles;
  ASSERT_TRUE(doubles.Init(3, 6));
  doubles.Set(1, 1.0);
  EXPECT_TRUE(doubles.Accumulate(1, 3.0, 3, &result));
  EXPECT_EQ(result.AsDouble(), 1.0 / 3.0);

  HashTable texts;
  ASSERT_TRUE(texts.Init(10, 10));
  texts.Set("n", "7");
  // The text "7" is not read as a number: text values refuse arithmetic, and so does the boolean
  // kind below.
  EXPECT_FALSE(texts.Accumulate("n", 2, 0));
  HashTable bools;
  ASSERT_TRUE(bools.Init(3, 7));
  bools.Set(1, true);
  EXPECT_FALSE(bools.Accumulate(1, 1, 0));
  HashTable ints;
  ASSERT_TRUE(ints.Init());
  EXPECT_FALSE(ints.Accumulate(1, 1, 0));  // absent
}

TEST(HashTableSet, AccumulateOnRealsIsIeeeWhateverTheX87Precision) {
  // Operands are doubles for both kinds; 1.0 and 3.0 are exact as floats, so storing them in kind
  // 5 loses nothing.
  struct Case {
    int32_t kind;
    double start, operand;
    int32_t operation;
    uint64_t bits;
  };
  // In the first row an extended sum loses the tiny 2^-78 and lands exactly halfway; rounding that
  // tie to the even neighbour would give a last digit of 2 instead of 1. In the second, 0.3 - 0.1
  // ends one step below the double nearest to 0.2.
  const Case cases[] = {
      // Just below the halfway point between two doubles: IEEE addition keeps
      // 1 + 2^-52; an extended sum rounded again to 64 bits goes up.
      {6, 1.0 + std::ldexp(1.0, -52), std::ldexp(1.0, -53) - std::ldexp(1.0, -78), 0, 0x3FF0000000000001ull},
      {6, 0.3, 0.1, 1, 0x3FC9999999999999ull},
      {6, 1.1, 1.1, 2, 0x3FF35C28F5C28F5Dull},
      {6, 1.0, 3.0, 3, 0x3FD5555555555555ull},
      {5, 1.0, 3.0, 3, 0x3EAAAAABull},
  };
  // Whatever the x87 unit was set to (a host may have chosen any precision).
  for (unsigned precision : {_PC_24, _PC_53, _PC_64}) {
    for (const Case& c : cases) {
      HashTable table;
      ASSERT_TRUE(table.Init(3, c.kind));
      ASSERT_EQ(table.Set(1, c.start), SetResult::kAdded);
      // A zero mask only reads the control word, so that it can be put back.
      const unsigned saved = _controlfp(0, 0);
      // The mask limits the change to the precision bits. It covers Accumulate alone, so storing
      // the start value and the checks run under the usual setting.
      _controlfp(precision, _MCW_PC);
      const bool done = table.Accumulate(1, c.operand, c.operation);
      // Restored before any expectation, because the setting belongs to the thread and would
      // otherwise reach later code.
      _controlfp(saved, _MCW_PC);
      EXPECT_TRUE(done);
      bool found = false;
      EXPECT_EQ(table.Get(1, found).bits(), c.bits) << "precision " << precision << ", " << c.start << " op "
                                                    << c.operation << " " << c.operand;
    }
  }
}

// Objects are counted so that every clone is seen released.
class CountingHandler : public ObjectHandler {
 public:
  // The copy takes over the current count and then counts on its own. The test reads the
  // original's counter, so it relies on the table calling the very handler it was given.
  ObjectHandler* Copy() const override { return new CountingHandler(*this); }
  TableObject Create() override {
    ++live;
    return new std::string();
  }
  // The object must point to a std::string, since it is dereferenced here without a null check.
  TableObject Clone(const TableObject& object) override {
    ++live;
    return new std::string(*static_cast<std::string*>(object));
  }
  // Takes only what Create or Clone returned; a pointer to a local string such as mine must not be
  // deleted.
  void Release(TableObject object) override {
    --live;
    delete static_cast<std::string*>(object);
  }
  // Objects created or cloned and not yet released; zero at the end means nothing leaked.
  int live = 0;
};

TEST(HashTableSet, ObjectValuesAreClonedAndReleased) {
  // Declared outside the inner block because the table's destructor still calls Release on it.
  CountingHandler handler;
  std::string mine = "mine";
  {
    HashTable table;
    ASSERT_TRUE(table.Init(10, 99));
    EXPECT_EQ(table.Set("a", TableValue::Object(&mine)), SetResult::kRefused);  // no handler yet
    table.SetObjectHandler(&handler);
    EXPECT_EQ(table.Set("a", TableValue::Object(&mine)), SetResult::kAdded);
    // A null object is stored as an entry without a clone, so the count stays at 1.
    EXPECT_EQ(table.Set("b", TableValue::Object(nullptr)), SetResult::kAdded);
    EXPECT_EQ(handler.live, 1);
    bool found = false;
    // Get hands out the stored clone itself, not another one, so there is nothing to release for
    // it.
    TableObject stored = table.Get("a", found).object();
    ASSERT_NE(stored, &mine);
    EXPECT_EQ(*static_cast<std::string*>(stored), "mine");

    TableObject object = nullptr;
    // GetObject gives the caller a clone of its own. The next call releases that clone before it
    // puts a new object in the same variable.
    EXPECT_TRUE(table.GetObject("a", object));
    EXPECT_EQ(*static_cast<std::string*>(object), "mine");
    EXPECT_TRUE(table.GetObject("b", object));  // holds none: a new empty object
    EXPECT_EQ(*static_cast<std::string*>(object), "");
    EXPECT_FALSE(table.GetObject("zz", object));
    // One object is the table's and one the caller's. The miss on "zz" left the caller's object in
    // place, so it is released by hand next.
    EXPECT_EQ(handler.live, 2);
    handler.Release(object);

    TaggedValue value;
    EXPECT_TRUE(table.GetInto("a", value));
    EXPECT_TRUE(value.owns_object());
    EXPECT_TRUE(table.GetInto("a", value));  // the old clone is released first
    EXPECT_EQ(handler.live, 2);
    // The clone in value belongs to the caller, who has to return it to the handler.
    handler.Release(value.object());

    // Replacing makes a new clone and releases the old one, which leaves one live object.
    EXPECT_EQ(table.Set("a", TableValue::Object(&mine)), SetResult::kReplaced);
    EXPECT_EQ(handler.live, 1);
    // Objects cannot be searched by value, even with the pointer they were cloned from, and a
    // table of them has no binary form.
    EXPECT_FALSE(table.ContainsValue(TableValue::Object(&mine)));
    TableList list;
    EXPECT_EQ(table.FindKeysByValue(TableValue::Object(&mine), list), 0);
    EXPECT_FALSE(table.Serialize());
    // "a" held the only clone and "b" holds null, so the count drops to zero while one entry
    // remains.
    EXPECT_TRUE(table.Remove("a"));
    EXPECT_EQ(handler.live, 0);
    // Two entries set from the same object get a clone each, and both are left for the destructor
    // to release.
    table.Set("c", TableValue::Object(&mine));
    table.Set("d", TableValue::Object(&mine));
    EXPECT_EQ(handler.live, 2);
  }
  EXPECT_EQ(handler.live, 0);  // destroying the table released what it stored
}

}  // namespace
