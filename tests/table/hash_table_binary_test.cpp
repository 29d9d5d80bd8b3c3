// The binary form: exact bytes, entry order in both hash forms, Load of valid,
// short and damaged buffers, never reading outside the buffer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "table/hash_table.h"
#include "table_test_support.h"
#include "test_support.h"

namespace {

using table_test::GuardedPage;
using table_test::HashForm;
using table_test::ScopedHashForm;

// Appends v low byte first, the order of the words in the binary form: 0x3F400000 becomes 00 00 40
// 3F.
void PutWord(ByteBuffer& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Builds the 44 header bytes, eleven words. The entry count comes last, at offset 40, after two
// zero words, although it is the fifth parameter. The defaults match what Init(10, 10) writes:
// load factor 0.75, shrink 1 and the other two options 0. Pass 0 as total when entries follow, and
// call FixTotal at the end.
ByteBuffer Header(uint32_t total, uint32_t key_kind, uint32_t value_kind, uint32_t buckets, uint32_t count,
                  uint32_t factor_bits = 0x3F400000, uint32_t shrink = 1, uint32_t no_pool = 0,
                  uint32_t keep_order = 0) {
  ByteBuffer out;
  for (uint32_t v : {total, key_kind, value_kind, buckets, factor_bits, shrink, no_pool, keep_order, 0u, 0u, count}) {
    PutWord(out, v);
  }
  return out;
}

// Writes the buffer's present size into its first word. It has to follow the last append or
// resize, since Load rejects a total that differs from the size it is given.
void FixTotal(ByteBuffer& buffer) {
  const uint32_t total = static_cast<uint32_t>(buffer.size());
  for (int i = 0; i < 4; ++i) buffer[i] = static_cast<uint8_t>(total >> (8 * i));
}

// A text is stored as a length word that counts the closing 0 byte, then the text and that 0. So
// the entry takes 4 + 3 bytes for "ab" and 4 + 4 for "xyz", and 44 + 15 = 59 = 0x3B.
TEST(HashTableBinary, OneTextEntryIs59Bytes) {
  HashTable table;
  ASSERT_TRUE(table.Init(10, 10));
  table.Set("ab", "xyz");
  const ByteBuffer expected = {
      0x3B, 0, 0, 0, 0x0A, 0, 0, 0, 0x0A, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0x40, 0x3F, 1, 0, 0, 0,
      0,    0, 0, 0, 0,    0, 0, 0, 0,    0, 0, 0, 0,    0, 0, 0, 1, 0, 0,    0,    3, 0, 0, 0,
      'a',  'b', 0, 4, 0, 0, 0, 'x', 'y', 'z', 0};
  const auto bytes = table.Serialize();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, expected);

  HashTable empty;
  ASSERT_TRUE(empty.Init(10, 10));
  const auto header = empty.Serialize();
  ASSERT_TRUE(header);
  EXPECT_EQ(header->size(), 44u);
  EXPECT_EQ((*header)[0], 0x2C);
  EXPECT_EQ((*header)[40], 0);
  // Only the total and the entry count may differ between an empty and a filled table; the nine
  // words between them describe the table's setup.
  EXPECT_EQ(ByteBuffer(header->begin() + 4, header->begin() + 40), ByteBuffer(expected.begin() + 4, expected.begin() + 40));
}

// The sizes follow from the field kinds: a text costs 4 bytes plus its length plus 1, a byte run 8
// plus its length, and 16-bit and boolean values a full 4 bytes. So key "k" with an empty text
// value takes 6 + 5 = 11.
TEST(HashTableBinary, EveryFieldKindRoundTrips) {
  struct Case {
    int32_t key_kind, value_kind;
    TableKey key;
    TableValue value;
    size_t entry_bytes;
  };
  const ByteBuffer bytes_key{7, 0, 7};
  const ByteBuffer bytes_value{1, 2, 3, 4};
  const Case cases[] = {
      {3, 3, TableKey(-2), TableValue(5), 8},
      {4, 6, TableKey(int64_t{1} << 40), TableValue(2.5), 16},
      {11, 11, TableKey(bytes_key), TableValue(bytes_value), 8 + 3 + 8 + 4},
      {11, 11, TableKey(bytes_key), TableValue(ByteBuffer{}), 8 + 3 + 8},
      {10, 2, TableKey("k"), TableValue(int16_t{-3}), 6 + 4},
      {10, 10, TableKey("k"), TableValue(""), 6 + 5},
      {3, 8, TableKey(1), TableValue::DateTime(0x0102030405060708ull), 12},
      {3, 7, TableKey(1), TableValue(true), 8},
      {3, 5, TableKey(1), TableValue(0.5f), 8},
  };
  for (const Case& c : cases) {
    HashTable table;
    // Each setting here differs from the Init defaults, so the closing comparison of whole buffers
    // fails if Load drops the load factor or one of the three options.
    ASSERT_TRUE(table.Init(c.key_kind, c.value_kind, 32, 0.5f, 0, 1, 1));
    ASSERT_EQ(table.Set(c.key, c.value), SetResult::kAdded);
    const auto bytes = table.Serialize();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 44 + c.entry_bytes) << c.key_kind << "/" << c.value_kind;
    HashTable loaded;
    ASSERT_TRUE(loaded.Load(*bytes));
    EXPECT_EQ(loaded.KeyType(), c.key_kind);
    EXPECT_EQ(loaded.ValueType(), c.value_kind);
    EXPECT_EQ(loaded.BucketCount(), 32u);
    bool found = false;
    const TaggedValue a = table.Get(c.key, found);
    const TaggedValue b = loaded.Get(c.key, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(a.bits(), b.bits());
    EXPECT_EQ(a.text(), b.text());
    EXPECT_EQ(a.bytes(), b.bytes());
    // Comparing bytes also covers what the getters don't show, such as the load factor and the
    // options.
    EXPECT_EQ(*loaded.Serialize(), *bytes);
  }
}

const char* const kIdentityKeys[] = {"名称", "作者", "版本", "最新", "说明", "目录", "签名"};

// Without keep_order the entries come out in an order that depends on the hash form, so the same
// seven pairs give two different buffers. Code that compares serialised tables must use the same
// form for both.
TEST(HashTableBinary, IdentityTableEntryOrderInBothForms) {
  struct Case {
    HashForm form;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {HashForm::kCrc, {"目录", "版本", "说明", "签名", "作者", "名称", "最新"}},
      {HashForm::kMultiply, {"版本", "目录", "最新", "作者", "签名", "名称", "说明"}},
  };
  std::vector<ByteBuffer> serialised;
  for (const Case& c : cases) {
    ScopedHashForm scope(c.form);
    HashTable table;
    ASSERT_TRUE(table.Init(10, 10));
    for (const char* key : kIdentityKeys) table.Set(key, std::string("value of ") + key);
    const auto bytes = table.Serialize();
    ASSERT_TRUE(bytes);
    std::vector<std::string> order;
    // Walks the entries by their length words: a key of 4 bytes has n = 5, so its value starts at
    // 44 + 4 + 5 = 53; that value, 13 characters and a 0, ends at 71. The words are copied out
    // with memcpy because such offsets need not be aligned.
    size_t at = 44;
    while (at < bytes->size()) {
      uint32_t n;
      std::memcpy(&n, bytes->data() + at, 4);
      order.emplace_back(reinterpret_cast<const char*>(bytes->data() + at + 4), n - 1);
      at += 4 + n;
      std::memcpy(&n, bytes->data() + at, 4);
      at += 4 + n;
    }
    EXPECT_EQ(order, c.order) << Name(c.form);
    serialised.push_back(*bytes);
  }
  // Either serialisation loads to the same seven pairs, whatever the form.
  for (HashForm form : {HashForm::kCrc, HashForm::kMultiply}) {
    ScopedHashForm scope(form);
    // The entries carry no hash, so a buffer written under one form has to load under the other.
    // All four pairings are tried.
    for (const ByteBuffer& bytes : serialised) {
      HashTable loaded;
      ASSERT_TRUE(loaded.Load(bytes));
      EXPECT_EQ(loaded.Count(), 7);
      for (const char* key : kIdentityKeys) {
        bool found = false;
        EXPECT_EQ(loaded.Get(key, found).text(), std::string("value of ") + key);
        EXPECT_TRUE(found);
      }
    }
  }
}

TEST(HashTableBinary, LoadChecksTheHeaderAgainstTheBuffer) {
  HashTable table;
  ASSERT_TRUE(table.Init(10, 10));
  table.Set("kept", "yes");

  // One byte short of a header, no bytes, a null pointer and a total of 45 in a 44-byte buffer are
  // each refused before the table is touched.
  EXPECT_FALSE(table.Load(ByteBuffer(43, 0)));
  EXPECT_FALSE(table.Load(ByteBuffer{}));
  EXPECT_FALSE(table.Load(nullptr, 100));
  EXPECT_FALSE(table.Load(Header(45, 10, 10, 16, 0)));
  EXPECT_TRUE(table.Contains("kept"));  // early rejections leave the table alone

  // A valid header replaces everything: the entry "kept" goes, and key kind, value kind, bucket
  // count, load factor (0x3F000000 is 0.5) and options are taken from the buffer, as the equal
  // serialisation shows.
  ASSERT_TRUE(table.Load(Header(44, 11, 4, 64, 0, 0x3F000000, 0, 1, 1)));
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.KeyType(), 11);
  EXPECT_EQ(table.ValueType(), 4);
  EXPECT_EQ(table.BucketCount(), 64u);
  EXPECT_EQ(*table.Serialize(), Header(44, 11, 4, 64, 0, 0x3F000000, 0, 1, 1));

  // A negative entry count is an empty table too.
  EXPECT_TRUE(table.Load(Header(44, 3, 3, 16, 0x80000000u)));
  EXPECT_EQ(table.Count(), 0);
}

TEST(HashTableBinary, LoadNormalisesTheHeaderAndSkipsEmptyKeys) {
  // Key kind 5 and value kind 9 are taken as 3; a bucket count that is not a
  // power of two is rounded down; a load factor of 2 becomes 0.75.
  ByteBuffer buffer = Header(0, 5, 9, 100, 2, 0x40000000);
  PutWord(buffer, 1);
  PutWord(buffer, 10);
  PutWord(buffer, 1);
  PutWord(buffer, 20);  // a later duplicate replaces the earlier one
  FixTotal(buffer);
  HashTable table;
  ASSERT_TRUE(table.Load(buffer));
  EXPECT_EQ(table.KeyType(), 3);
  EXPECT_EQ(table.ValueType(), 3);
  EXPECT_EQ(table.BucketCount(), 64u);
  // Two entries were claimed and read, but both have key 1, so one remains. Count gives the keys
  // held, not the header's number.
  EXPECT_EQ(table.Count(), 1);
  bool found = false;
  EXPECT_EQ(table.Get(1, found).AsInt32(), 20);

  ByteBuffer texts = Header(0, 10, 10, 16, 2);
  for (uint32_t v : {1u}) PutWord(texts, v);
  // The entry with the empty key is dropped, yet its value "v" must still be read past, or the
  // next entry would start at the wrong byte. The load counts as a success all the same.
  texts.push_back(0);  // empty key
  PutWord(texts, 2);
  texts.insert(texts.end(), {'v', 0});
  PutWord(texts, 3);
  // The key ends at its first 0 byte, even when n reaches further. A 0 must occur somewhere within
  // the n bytes, but it need not be the last of them.
  texts.insert(texts.end(), {'k', 0, 'x'});  // n = 3 holding "k", 0, junk
  PutWord(texts, 1);
  texts.push_back(0);
  FixTotal(texts);
  ASSERT_TRUE(table.Load(texts));
  EXPECT_EQ(table.Count(), 1);
  // The value is an empty text, so only found tells this from a missing key.
  EXPECT_TRUE(table.Get("k", found).text().empty());
  EXPECT_TRUE(found);
}

TEST(HashTableBinary, LoadedValuesAreStoredAsSetStoresThem) {
  // A 16-bit value keeps only its low half and a boolean its 4 bytes, so that
  // what Get reports is also what the value searches find.
  struct Case {
    uint32_t value_kind;
    uint32_t word;
    TableValue as_set;
    uint32_t stored;
  };
  // For kind 2, 0x00010005 is stored as 5 and 0xFFFF8000 as 0x8000, with no sign carried into the
  // upper half. Kind 7 is not reduced to 0 or 1: a 2 stays 2, and a search for 2 finds it.
  const Case cases[] = {
      {2, 0x00010005u, TableValue(int16_t{5}), 5},
      {2, 0xFFFF8000u, TableValue(int16_t{-32768}), 0x8000},
      {7, 2, TableValue(2), 2},
      {7, 0x80000000u, TableValue(INT32_MIN), 0x80000000u},
      {7, 1, TableValue(true), 1},
      {7, 0, TableValue(false), 0},
      {3, 0xFFFFFFFFu, TableValue(-1), 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    ByteBuffer buffer = Header(0, 3, c.value_kind, 16, 1);
    PutWord(buffer, 1);
    PutWord(buffer, c.word);
    FixTotal(buffer);
    HashTable table;
    ASSERT_TRUE(table.Load(buffer));
    bool found = false;
    EXPECT_EQ(table.Get(1, found).bits(), c.stored) << c.value_kind << " " << c.word;
    EXPECT_TRUE(table.ContainsValue(c.as_set)) << c.value_kind << " " << c.word;
    TableList keys;
    EXPECT_EQ(table.FindKeysByValue(c.as_set, keys), 1) << c.value_kind << " " << c.word;
    HashTable set;
    // Init fills in the same settings as Header's defaults, so the two serialisations can be
    // compared whole and a difference can only come from the stored value.
    ASSERT_TRUE(set.Init(3, static_cast<int32_t>(c.value_kind)));
    ASSERT_EQ(set.Set(1, c.as_set), SetResult::kAdded);
    EXPECT_EQ(*table.Serialize(), *set.Serialize()) << c.value_kind << " " << c.word;
  }
}

TEST(HashTableBinary, DamagedEntriesEndTheLoadWithTheEntriesBefore) {
  HashTable source;
  // The last argument keeps insertion order, so "first" precedes "second" in the bytes under
  // either hash form. The offsets below depend on that.
  ASSERT_TRUE(source.Init(10, 10, 16, 0.75f, 1, 0, 1));
  source.Set("first", "1");
  source.Set("second", "2");
  const ByteBuffer good = *source.Serialize();
  // Where the first entry ends and the second begins: 44 + (4 + 6) + (4 + 2) = 60. The second
  // key's length is at 60, its text at 64 and its 0 byte at 70; the buffer ends at 77.
  const size_t first_entry = 44 + 4 + 6 + 4 + 2;

  struct Case {
    const char* what;
    ByteBuffer buffer;
    int32_t count;
  };
  std::vector<Case> cases;
  {
    ByteBuffer b(good.begin(), good.end() - 1);  // cut inside the last field
    // The total is corrected so that the header passes and the load fails at the entry itself,
    // with one entry already stored.
    FixTotal(b);
    cases.push_back({"cut", b, 1});
  }
  {
    ByteBuffer b = good;
    // The length becomes 0xFFFF = 65535, with only 13 bytes left after it.
    b[first_entry] = 0xFF;  // second key claims far more bytes than remain
    b[first_entry + 1] = 0xFF;
    cases.push_back({"long length", b, 1});
  }
  {
    ByteBuffer b = good;
    b[first_entry + 4 + 6] = 'x';  // the key's 0 byte is missing
    cases.push_back({"no zero byte", b, 1});
  }
  {
    ByteBuffer b = good;
    // A stored text counts its own 0 byte, so even an empty one has n = 1, and n = 0 is refused.
    std::memset(b.data() + first_entry, 0, 4);  // n = 0
    cases.push_back({"n is 0", b, 1});
  }
  {
    ByteBuffer b = good;
    // Both real entries load before the bytes run out, so the count is 2 although Load returns
    // false.
    b[40] = 0xFF, b[41] = 0xFF, b[42] = 0xFF, b[43] = 0x7F;  // 2^31 - 1 entries claimed
    cases.push_back({"huge count", b, 2});
  }
  {
    ByteBuffer b = good;
    b[8] = 99;  // objects have no binary form
    cases.push_back({"kind 99", b, 0});
  }
  for (const Case& c : cases) {
    HashTable table;
    // False doesn't mean an untouched table: once the header is accepted, the entries read before
    // the damage stay. A caller that wants all or nothing must discard the table itself.
    EXPECT_FALSE(table.Load(c.buffer)) << c.what;
    EXPECT_EQ(table.Count(), c.count) << c.what;
    if (c.count >= 1) {
      EXPECT_TRUE(table.Contains("first")) << c.what;
    }
  }
}

// Reserves every free stretch of the address space of `smallest` bytes or
// more while it lives, so that no allocation that large can succeed. Nothing
// is committed; the slots are taken before filling, since the heap may not grow.
class AddressSpaceFiller {
 public:
  // Takes the large stretches first, then fills the gaps with pieces a quarter the size: for 1 MB
  // the sizes are 64, 16, 4 and 1 MB. The capacity check stops push_back from reallocating, which
  // could fail with the address space taken. smallest must be above 0, because the loop ends only
  // when size falls below it.
  explicit AddressSpaceFiller(size_t smallest) {
    reserved_.reserve(1 << 14);
    for (size_t size = size_t{64} << 20; size >= smallest; size /= 4) {
      while (reserved_.size() < reserved_.capacity()) {
        void* at = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
        if (!at) break;
        reserved_.push_back(at);
      }
    }
  }
  ~AddressSpaceFiller() {
    // MEM_RELEASE needs the address VirtualAlloc returned and a size of 0; it gives back the whole
    // reservation.
    for (void* at : reserved_) VirtualFree(at, 0, MEM_RELEASE);
  }
  // A copy would release the same reservations a second time.
  AddressSpaceFiller(const AddressSpaceFiller&) = delete;
  AddressSpaceFiller& operator=(const AddressSpaceFiller&) = delete;

 private:
  std::vector<void*> reserved_;
};

TEST(HashTableBinary, SerializeWithoutMemoryForTheResultGivesNone) {
  for (uint32_t keep_order : {0u, 1u}) {
    HashTable table;
    ASSERT_TRUE(table.Init(3, 11, 16, 0.75f, 1, 0, keep_order));
    // The 16 MB value makes the result need one block far above the filler's 1 MB limit, while
    // small allocations may still succeed.
    ASSERT_EQ(table.Set(1, ByteBuffer(16u << 20, 0x5A)), SetResult::kAdded);
    std::optional<ByteBuffer> bytes;
    bool threw = false;
    {
      // The filler lives only for this block. The exception is caught inside it and noted in a
      // flag, so the checks, which may allocate, run after the address space is back.
      AddressSpaceFiller filler(1u << 20);
      try {
        bytes = table.Serialize();
      } catch (...) {
        threw = true;
      }
    }
    EXPECT_FALSE(threw) << keep_order;
    EXPECT_FALSE(bytes) << keep_order;
    // With the address space back, the same table serialises.
    bytes = table.Serialize();
    // The failed attempt must leave the table whole: 44 header bytes, 4 for the key, 8 for the
    // value's length and the 16 MB themselves.
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 44u + 4 + 8 + (16u << 20));
  }
}

TEST(HashTableBinary, HeaderCannotMakeAShortBufferAllocateMuch) {
  // 2^30 buckets and a load factor just above 1e-7 asked for by 100 entries
  // of 8 bytes: the bucket array stays at 2^22 references (16 MB).
  ByteBuffer buffer = Header(0, 3, 3, 1u << 30, 100, 0x34000000 /* 1.19e-7 */);
  for (uint32_t k = 1; k <= 100; ++k) {
    PutWord(buffer, k);
    PutWord(buffer, k);
  }
  FixTotal(buffer);
  // Measured after the buffer is built, so the limit of 24 MB covers what the load itself adds: 16
  // MB of buckets and the 100 entries.
  const uint64_t before = test::CommittedPrivateBytes();
  {
    HashTable table;
    EXPECT_TRUE(table.Load(buffer));
    EXPECT_EQ(table.Count(), 100);
    EXPECT_EQ(table.BucketCount(), 1u << 22);
    EXPECT_LT(test::CommittedPrivateBytes(), before + (24u << 20));
  }
}

TEST(HashTableBinary, BucketCountsUpTo2To22LoadAsAskedAndMoreAsTheLengthAllows) {
  struct Case {
    uint32_t asked;
    size_t padding;  // zero bytes after the header
    uint32_t loaded;
  };
  // Above 2^22 buckets the buffer's length sets the limit: 2^23 asked in 44 bytes gives 2^22,
  // while 2^24 asked in 2^23 bytes gives 2^23. The padding is never read as entries, since the
  // count is 0.
  const Case cases[] = {
      {1u << 17, 0, 1u << 17},
      {1u << 20, 0, 1u << 20},
      {1u << 22, 0, 1u << 22},
      {1u << 23, 0, 1u << 22},
      {1u << 24, (1u << 23) - 44, 1u << 23},  // a buffer of 2^23 bytes
      {1u << 23, (1u << 23) - 44, 1u << 23},
  };
  for (const Case& c : cases) {
    ByteBuffer buffer = Header(0, 10, 10, c.asked, 0);
    buffer.resize(buffer.size() + c.padding, 0);
    FixTotal(buffer);
    HashTable table;
    ASSERT_TRUE(table.Load(buffer)) << c.asked;
    EXPECT_EQ(table.BucketCount(), c.loaded) << c.asked;
    // The other cases can't match byte for byte: padding is not written back, and a reduced bucket
    // count changes the header.
    if (c.padding == 0 && c.asked == c.loaded) {
      // A table of that size serialises as it was stored.
      EXPECT_EQ(*table.Serialize(), buffer) << c.asked;
    }
  }
}

// Random and mutated buffers placed against an inaccessible page: Load never
// reads outside them, and what it loads serialises again.
TEST(HashTableBinary, RandomAndMutatedBuffersAreReadInsideTheirBounds) {
  GuardedPage page;
  std::mt19937 random(20240601);
  std::vector<ByteBuffer> seeds;
  for (auto [key_kind, value_kind] : {std::pair{10, 10}, {11, 11}, {3, 3}, {4, 6}, {10, 2}, {11, 8}}) {
    HashTable t;
    t.Init(key_kind, value_kind, 16, 0.75f, 1, 0, key_kind == 10);
    for (int i = 0; i < 6; ++i) {
      const std::string text = std::string("k").append(std::to_string(i * 37));
      const ByteBuffer bytes(text.begin(), text.end());
      if (key_kind == 10) t.Set(text, key_kind == value_kind ? TableValue(text) : TableValue(int16_t(i)));
      if (key_kind == 11) t.Set(bytes, value_kind == 11 ? TableValue(bytes) : TableValue::DateTime(i));
      if (key_kind == 3) t.Set(i * 1000, i);
      if (key_kind == 4) t.Set(int64_t{i} << 40, i * 0.5);
    }
    seeds.push_back(*t.Serialize());
  }
  for (int round = 0; round < 4000; ++round) {
    ByteBuffer buffer;
    if (round % 5 == 0) {
      buffer.resize(44 + random() % 200);
      // Three bytes in four are below 16, which keeps lengths and counts small enough for some
      // loads to get into the entries. The correct total and a chosen low byte of the key kind
      // serve the same end.
      for (uint8_t& b : buffer) b = static_cast<uint8_t>(random() % 4 == 0 ? random() : random() % 16);
      FixTotal(buffer);
      buffer[4] = std::vector<uint8_t>{3, 4, 10, 11, 7}[random() % 5];
    } else {
      buffer = seeds[random() % seeds.size()];
      const int mutations = 1 + random() % 4;
      for (int m = 0; m < mutations; ++m) {
        switch (random() % 4) {
          case 0: buffer[random() % buffer.size()] = static_cast<uint8_t>(random()); break;
          // Cuts to between 44 bytes and the present size, so the header stays whole and the
          // modulo in the other cases never meets an empty buffer.
          case 1: buffer.resize(44 + random() % (buffer.size() - 43)); break;
          case 2:
            // An earlier cut can leave just the header, and the modulo would then divide by 0.
            // Flipping the top bit turns a length of 3 into 131, for example.
            if (buffer.size() > 44) buffer[44 + random() % (buffer.size() - 44)] ^= 0x80;
            break;
          case 3: {
            const size_t at = random() % buffer.size();
            buffer[at] = 0xFF;
            break;
          }
        }
      }
      // About half of the mutated buffers get a matching total; the rest keep theirs, so a
      // shortened one is also tried against the header check.
      if (random() % 2) FixTotal(buffer);
    }
    // Bucket counts below 2^16: a larger one loads with up to 2^22 buckets,
    // whose walks would make this test about time, not bounds.
    buffer[14] = buffer[15] = 0;
    const uint8_t* at = page.End(buffer.data(), buffer.size());
    HashTable table;
    table.Load(at, buffer.size());
    // The result of Load is not looked at, as either answer is allowed. Even a load that stopped
    // partway must leave a table that serialises and loads again with the same count; tables
    // without buckets or with value kind 99 are left out.
    if (table.ValueType() != 99 && table.BucketCount() != 0) {
      const auto again = table.Serialize();
      ASSERT_TRUE(again);
      HashTable copy;
      ASSERT_TRUE(copy.Load(*again));
      ASSERT_EQ(copy.Count(), table.Count());
    }
  }
}

}  // namespace
