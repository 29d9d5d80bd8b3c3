/*
 * Checks how PacketReader decodes packets, both well-formed ones and ones whose counts lie about
 * the data. Most tests are tables: each row gives bytes, one read, the expected result and the
 * cursor position afterwards, because where a failed read leaves the cursor matters as much as
 * what it returns. The table rows are read from GuardedBytes, where a read past the end faults
 * instead of passing unnoticed. Later tests cover who owns the buffer, views into it, and the
 * moves that may carry the cursor beyond the end. The last one mixes random operations on random
 * data.
 */
#include "bridge/packet_reader.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "bridge/hex_text.h"

namespace {

// Takes ints so that rows can mix hex numbers and character literals without narrowing errors;
// each value keeps only its low eight bits.
ByteBuffer B(std::initializer_list<int> v) {
  ByteBuffer out;
  for (int x : v) out.push_back(static_cast<uint8_t>(x));
  return out;
}

// Bytes placed so that they end exactly where a PAGE_NOACCESS page begins:
// reading one byte past them faults.
class GuardedBytes {
 public:
  // Lays the bytes at the end of the writable pages instead of the start, so the guard page
  // follows the last byte directly. Their address is therefore usually not aligned.
  explicit GuardedBytes(const ByteBuffer& bytes) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    // Rounds the size up to whole pages and adds one for the guard. With 4096-byte pages, 5 bytes
    // need 1 + 1 pages, while 0 bytes need the guard page alone, so data_ then points straight at
    // memory that cannot be read.
    const size_t pages = (bytes.size() + page - 1) / page + 1;
    base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, pages * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    uint8_t* guard = base_ + (pages - 1) * page;
    DWORD old = 0;
    VirtualProtect(guard, page, PAGE_NOACCESS, &old);
    data_ = guard - bytes.size();
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
    size_ = static_cast<int32_t>(bytes.size());
  }
  // MEM_RELEASE requires a size of 0 and the address VirtualAlloc returned, so base_ is kept apart
  // from data_.
  ~GuardedBytes() { VirtualFree(base_, 0, MEM_RELEASE); }
  // A copy would release the same pages a second time in its destructor.
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  const uint8_t* data() const { return data_; }
  int32_t size() const { return size_; }

 private:
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
  int32_t size_ = 0;
};

// One row of a table test. Every result is widened to int64_t so that signed and unsigned reads
// share one type; 64-bit unsigned reads are cast in the row and compared by their bit pattern.
struct ValueCase {
  const char* name;
  ByteBuffer bytes;
  std::function<int64_t(PacketReader&)> read;
  int64_t value;
  int64_t position;  // cursor afterwards
};

// Gives each row a new guarded buffer and a new reader, so no cursor state passes between rows.
// The value is read before the position is checked, since the read is what moves the cursor.
void RunValueCases(const std::vector<ValueCase>& cases) {
  for (const ValueCase& c : cases) {
    GuardedBytes bytes(c.bytes);
    PacketReader r;
    r.Attach(bytes.data(), bytes.size());
    EXPECT_EQ(c.read(r), c.value) << c.name;
    EXPECT_EQ(r.Position(), c.position) << c.name;
  }
}

// The plain integer reads are big-endian and the Fixed reads little-endian. The Field forms first
// consume a varint key: 0D 2A 00 00 00 is one key byte and four value bytes, giving 42 with the
// cursor at 5. Widening shows the sign handling, as FF FE is -2 when signed and 65534 when
// unsigned.
TEST(PacketReader, ReadsFixedWidthValues) {
  RunValueCases({
      {"i16 FF FE", B({0xFF, 0xFE}), [](PacketReader& r) { return r.ReadI16(); }, -2, 2},
      {"u16 FF FE", B({0xFF, 0xFE}), [](PacketReader& r) { return r.ReadU16(); }, 65534, 2},
      {"i32 FF FF FF FF", B({0xFF, 0xFF, 0xFF, 0xFF}), [](PacketReader& r) { return r.ReadI32(); }, -1, 4},
      {"u32 FF FF FF FF", B({0xFF, 0xFF, 0xFF, 0xFF}), [](PacketReader& r) { return r.ReadU32(); }, 4294967295LL, 4},
      {"i64", B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}), [](PacketReader& r) { return r.ReadI64(); }, -2, 8},
      {"i64 big-endian", B({1, 2, 3, 4, 5, 6, 7, 8}), [](PacketReader& r) { return r.ReadI64(); },
       0x0102030405060708LL, 8},
      {"u8", B({0xC8}), [](PacketReader& r) { return r.ReadU8(); }, 200, 1},
      {"peek u8", B({0xC8}), [](PacketReader& r) { return r.PeekU8(); }, 200, 0},
      {"fixed32 little-endian", B({1, 0, 0, 0}), [](PacketReader& r) { return r.ReadFixed32(); }, 1, 4},
      {"fixed64 little-endian", B({1, 2, 0, 0, 0, 0, 0, 0x80}),
       [](PacketReader& r) { return static_cast<int64_t>(r.ReadFixed64()); },
       static_cast<int64_t>(0x8000000000000201ULL), 8},
      {"field fixed32", B({0x0D, 0x2A, 0, 0, 0}), [](PacketReader& r) { return r.ReadFieldFixed32(); }, 42, 5},
      {"field fixed64", B({0x09, 0x2A, 0, 0, 0, 0, 0, 0, 0}),
       [](PacketReader& r) { return static_cast<int64_t>(r.ReadFieldFixed64()); }, 42, 9},
      // Short: 0 and the cursor stays.
      {"short i16", B({0xFF}), [](PacketReader& r) { return r.ReadI16(); }, 0, 0},
      {"short i32 with three bytes", B({1, 2, 3}), [](PacketReader& r) { return r.ReadI32(); }, 0, 0},
      {"short u32", B({1, 2, 3}), [](PacketReader& r) { return r.ReadU32(); }, 0, 0},
      {"short i64", B({1, 2, 3, 4, 5, 6, 7}), [](PacketReader& r) { return r.ReadI64(); }, 0, 0},
      {"short fixed32", B({1, 2, 3}), [](PacketReader& r) { return r.ReadFixed32(); }, 0, 0},
      {"short fixed64", B({1, 2, 3}), [](PacketReader& r) { return static_cast<int64_t>(r.ReadFixed64()); }, 0, 0},
      {"short u8", {}, [](PacketReader& r) { return r.ReadU8(); }, 0, 0},
  });
}

// Three bytes cannot fill an i32, so that read must consume none of them; the next ReadU8 still
// finds 0x11 and leaves two.
TEST(PacketReader, ShortReadLeavesTheCursorForTheNextRead) {
  const ByteBuffer bytes = B({0x11, 0x22, 0x33});
  PacketReader r;
  r.AttachBytes(bytes);
  EXPECT_EQ(r.ReadI32(), 0);
  EXPECT_EQ(r.Position(), 0);
  EXPECT_EQ(r.ReadU8(), 0x11);
  EXPECT_EQ(r.Remaining(), 2);
}

// A varint carries seven bits per byte, lowest group first: AC 02 is 0x2C + (2 << 7) = 44 + 256 =
// 300. One cut off by the end keeps the groups it has and consumes them, so 81 81 gives 1 + 128 =
// 0x81 at position 2. In the ten-byte row the last group is shifted by 63 and sets just the sign
// bit.
TEST(PacketReader, ReadsVarintsAndFields) {
  RunValueCases({
      {"varint AC 02", B({0xAC, 0x02, 0x55}), [](PacketReader& r) { return r.ReadVarint(); }, 300, 2},
      {"varint 00", B({0x00}), [](PacketReader& r) { return r.ReadVarint(); }, 0, 1},
      {"varint with nothing left", {}, [](PacketReader& r) { return r.ReadVarint(); }, 0, 0},
      {"varint cut off by the end", B({0x81, 0x81}), [](PacketReader& r) { return r.ReadVarint(); }, 0x81, 2},
      {"ten-byte varint", B({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
       [](PacketReader& r) { return static_cast<int64_t>(r.ReadVarint()); }, std::numeric_limits<int64_t>::min(), 10},
      // Longer than ten bytes is still one varint: the scan is bounded by the
      // data alone, and groups shifted by 64 bits or more add nothing.
      {"eleven bytes, the last past 64 bits",
       B({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
       [](PacketReader& r) { return static_cast<int64_t>(r.ReadVarint()); }, 0, 11},
      {"all 64 bits set, then a group past them",
       B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x55}),
       [](PacketReader& r) { return static_cast<int64_t>(r.ReadVarint()); }, -1, 11},
      {"skip a fifteen-byte varint", B({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                       0x80, 0x00, 0x07}),
       [](PacketReader& r) {
         // The skip has to stop at the first byte without the top bit, here the fifteenth; the
         // marker 07 read next proves the exact stopping place.
         r.SkipVarint();
         return r.ReadU8();
       },
       7, 16},
      {"skip varint", B({0x96, 0x01, 0x07}),
       [](PacketReader& r) {
         r.SkipVarint();
         return r.ReadU8();
       },
       7, 3},
      {"field varint 08 96 01", B({0x08, 0x96, 0x01}), [](PacketReader& r) { return r.ReadFieldVarint(); }, 150, 3},
      {"skip field type 0", B({0xFF, 0x01, 0x09}),
       [](PacketReader& r) {
         // SkipField is given the type by its caller and skips the value alone, so the key must
         // already have been read. Type 0 is a varint: FF 01 goes, and 09 is next.
         r.SkipField(0);
         return r.ReadU8();
       },
       9, 3},
      {"skip field type 1", B({1, 2, 3, 4, 5, 6, 7, 8, 9}),
       [](PacketReader& r) {
         // Type 1 is a value of eight bytes, whatever they hold.
         r.SkipField(1);
         return r.ReadU8();
       },
       9, 9},
      {"skip field type 2", B({0x02, 0xAA, 0xBB, 0x09}),
       [](PacketReader& r) {
         // Type 2 skips the count and what it counts: one byte for 02, then two more, so the
         // marker is at offset 3.
         r.SkipField(2);
         return r.ReadU8();
       },
       9, 4},
      {"skip field type 5", B({1, 2, 3, 4, 9}),
       [](PacketReader& r) {
         // Type 5 is a value of four bytes.
         r.SkipField(5);
         return r.ReadU8();
       },
       9, 5},
      {"skip field type 3 does nothing", B({9}),
       [](PacketReader& r) {
         // With a type that has no skip rule the cursor stays put, so a loop over fields moves on
         // only because it reads a key each turn.
         r.SkipField(3);
         return r.ReadU8();
       },
       9, 1},
      {"skip within the data", B({1, 2, 9}),
       [](PacketReader& r) {
         r.Skip(2);
         return r.ReadU8();
       },
       9, 3},
      {"skip beyond the data does nothing", B({9}),
       [](PacketReader& r) {
         // Skip checks the count first and refuses the whole move, unlike SkipField, which may
         // carry the cursor past the end.
         r.Skip(2);
         return r.ReadU8();
       },
       9, 1},
  });
}

// The same kind of row as ValueCase for reads that return bytes; an empty result can mean a zero
// count or a short read, and only the position tells them apart.
struct BytesCase {
  const char* name;
  ByteBuffer bytes;
  std::function<ByteBuffer(PacketReader&)> read;
  ByteBuffer result;
  int64_t position;
};

// A plain ReadBytes that is short leaves the cursor alone, but a counted read that is short has
// already consumed its count and stays behind it. The Incl form counts its own four bytes, so 7
// means three bytes of data, and a count of 4 or less gives none. ReadVarintBytes returns the
// encoded bytes themselves, not their value.
TEST(PacketReader, ReadsByteRuns) {
  const BytesCase cases[] = {
      {"bytes", B({1, 2, 3}), [](PacketReader& r) { return r.ReadBytes(2); }, B({1, 2}), 2},
      {"bytes, too many", B({1, 2, 3}), [](PacketReader& r) { return r.ReadBytes(4); }, {}, 0},
      {"peek bytes", B({1, 2, 3}), [](PacketReader& r) { return r.PeekBytes(3); }, B({1, 2, 3}), 0},
      {"bytes16", B({0, 2, 0xAB, 0xCD, 0xEF}), [](PacketReader& r) { return r.ReadBytesLen16(); }, B({0xAB, 0xCD}), 4},
      {"bytes16 short keeps the count", B({0, 5, 0xAB}), [](PacketReader& r) { return r.ReadBytesLen16(); }, {}, 2},
      {"bytes32incl", B({0, 0, 0, 7, 0xAB, 0xCD, 0xEF}), [](PacketReader& r) { return r.ReadBytesLen32Incl(); },
       B({0xAB, 0xCD, 0xEF}), 7},
      {"bytes32incl of 4", B({0, 0, 0, 4, 0xAB}), [](PacketReader& r) { return r.ReadBytesLen32Incl(); }, {}, 4},
      {"bytes32incl below 4", B({0, 0, 0, 1, 0xAB}), [](PacketReader& r) { return r.ReadBytesLen32Incl(); }, {}, 4},
      {"varint bytes 80 80", B({0x80, 0x80}), [](PacketReader& r) { return r.ReadVarintBytes(); }, B({0x80, 0x80}), 2},
      {"varint bytes AC 02", B({0xAC, 0x02, 0x01}), [](PacketReader& r) { return r.ReadVarintBytes(); },
       B({0xAC, 0x02}), 2},
      {"varint-counted bytes", B({0x02, 0xAB, 0xCD, 0xEF}), [](PacketReader& r) { return r.ReadBytesVarintLen(); },
       B({0xAB, 0xCD}), 3},
      {"varint-counted bytes, zero", B({0x00, 0xAB}), [](PacketReader& r) { return r.ReadBytesVarintLen(); }, {}, 1},
      {"field bytes", B({0x0A, 0x02, 0xAB, 0xCD}), [](PacketReader& r) { return r.ReadFieldBytes(); },
       B({0xAB, 0xCD}), 4},
      // Lengths count in all 64 bits: one beyond the data is short, never cut
      // to its low 32 bits (2^32 + 2 is not 2).
      {"field bytes, count 2^32 is beyond the data", B({0x0A, 0x80, 0x80, 0x80, 0x80, 0x10, 0xAB}),
       [](PacketReader& r) { return r.ReadFieldBytes(); }, {}, 6},
      {"field bytes, count 2^32 + 2 is not 2", B({0x0A, 0x82, 0x80, 0x80, 0x80, 0x10, 0x41, 0x42, 0x43}),
       [](PacketReader& r) { return r.ReadFieldBytes(); }, {}, 6},
      {"varint-counted bytes, count 2^32 + 2 is not 2", B({0x82, 0x80, 0x80, 0x80, 0x10, 0x41, 0x42, 0x43}),
       [](PacketReader& r) { return r.ReadBytesVarintLen(); }, {}, 5},
      {"bytes32", B({0, 0, 0, 1, 0xAB, 0xCD}), [](PacketReader& r) { return r.ReadBytes32(); }, B({0xAB}), 5},
  };
  for (const BytesCase& c : cases) {
    GuardedBytes bytes(c.bytes);
    PacketReader r;
    r.Attach(bytes.data(), bytes.size());
    EXPECT_EQ(c.read(r), c.result) << c.name;
    EXPECT_EQ(r.Position(), c.position) << c.name;
  }
}

// Texts are compared as raw GBK bytes, so a row also shows that no conversion takes place.
struct TextCase {
  const char* name;
  ByteBuffer bytes;
  std::function<GbkText(PacketReader&)> read;
  GbkText text;
  int64_t position;
};

// A zero byte ends the text but not the move: with count 3 and 41 00 42 the result is "A", yet the
// cursor goes past all three bytes to 7. A count larger than the data gives an empty text instead
// of the part that is there.
TEST(PacketReader, ReadsTexts) {
  const TextCase cases[] = {
      {"text32", B({0, 0, 0, 2, 'h', 'i'}), [](PacketReader& r) { return r.ReadText32(); }, "hi", 6},
      {"text32 ends at a zero byte", B({0, 0, 0, 3, 0x41, 0x00, 0x42}), [](PacketReader& r) { return r.ReadText32(); },
       "A", 7},
      {"text32 count 0", B({0, 0, 0, 0, 'x'}), [](PacketReader& r) { return r.ReadText32(); }, "", 4},
      {"text32 count 5, two bytes left", B({0, 0, 0, 5, 'a', 'b'}), [](PacketReader& r) { return r.ReadText32(); },
       "", 4},
      {"text16", B({0, 2, 'o', 'k', '!'}), [](PacketReader& r) { return r.ReadTextLen16(); }, "ok", 4},
      {"text32incl", B({0, 0, 0, 6, 'o', 'k'}), [](PacketReader& r) { return r.ReadTextLen32Incl(); }, "ok", 6},
      {"text32incl short", B({0, 0, 0, 9, 'o', 'k'}), [](PacketReader& r) { return r.ReadTextLen32Incl(); }, "", 4},
      {"textTail", B({0, 'o', 'k'}),
       [](PacketReader& r) {
         // Moves off the leading zero so the tail starts at "ok"; ReadTextTail itself then leaves
         // the cursor at 1.
         r.ReadU8();
         return r.ReadTextTail();
       },
       "ok", 1},
      {"GBK bytes pass unchanged", B({0, 0, 0, 4, 0xC3, 0xFB, 0xB3, 0xC6}),
       [](PacketReader& r) { return r.ReadText32(); }, "名称", 8},
  };
  for (const TextCase& c : cases) {
    GuardedBytes bytes(c.bytes);
    PacketReader r;
    r.Attach(bytes.data(), bytes.size());
    EXPECT_EQ(c.read(r), c.text) << c.name;
    EXPECT_EQ(r.Position(), c.position) << c.name;
  }
}

// A key, then its value skipped, for as long as bytes remain: every turn moves
// on, whatever the bytes (a key of eleven 0x80 bytes and 08 included).
TEST(PacketReader, KeyAndSkipLoopsAlwaysMoveOn) {
  // Eleven 0x80 bytes and the 08 form one twelve-byte varint. The 08 would be shifted by 77 bits
  // and so adds nothing, which makes the key 0 and its type 0; the remaining 01 is then skipped as
  // a varint.
  const ByteBuffer eleven = B({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x08, 0x01});
  PacketReader r;
  r.AttachBytes(eleven);
  const uint64_t key = r.ReadVarint();
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(r.Position(), 12);
  r.SkipField(static_cast<uint32_t>(key & 7));
  EXPECT_EQ(r.Position(), 13);

  // The fixed seed gives the same data on each run, so a failing round can be repeated.
  std::mt19937 rng(77);
  for (int round = 0; round < 2000; ++round) {
    ByteBuffer data(rng() % 40);
    // At least two thirds of the bytes on average get the top bit, which makes long and unfinished
    // varints common.
    for (auto& b : data) b = rng() % 3 ? 0x80 | static_cast<uint8_t>(rng()) : static_cast<uint8_t>(rng());
    r.AttachBytes(data);
    for (int turn = 0; r.Remaining() > 0; ++turn) {
      // The data is at most 39 bytes long and every turn must consume at least one, so reaching
      // turn 40 means the loop is stuck.
      ASSERT_LT(turn, 40) << "no progress";
      const int64_t before = r.Position();
      // The skip may pass the end of the data; Remaining() is then negative, which ends the loop
      // just as 0 does.
      r.SkipField(static_cast<uint32_t>(r.ReadVarint() & 7));
      ASSERT_GT(r.Position(), before);
    }
  }
}

// The rule of the host's id-list replies: a count is trusted as far as the
// bytes after it go, the last value short of data reading as 0.
TEST(PacketReader, ReadsI64Lists) {
  // A list is a big-endian 32-bit count followed by that many eight-byte values.
  const ByteBuffer two = B({0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  PacketReader r;
  r.AttachBytes(two);
  EXPECT_EQ(r.ReadI64List(), (std::vector<int64_t>{1, -1}));
  EXPECT_EQ(r.Remaining(), 0);
  // The count says 3 but only two values follow, so the third appears as 0.
  const ByteBuffer one_short = B({0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  r.AttachBytes(one_short);
  EXPECT_EQ(r.ReadI64List(), (std::vector<int64_t>{1, -1, 0}));
  // A count the packet cannot back reads no further than its bytes go.
  const ByteBuffer huge = B({0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1});
  r.AttachBytes(huge);
  // The count is 2^31 - 1 with a single value behind it. The list takes that value, adds one 0 for
  // the first that is short, and stops, so its size follows the data and not the count.
  EXPECT_EQ(r.ReadI64List(), (std::vector<int64_t>{1, 0}));
  EXPECT_EQ(r.Position(), 12);
  const ByteBuffer negative = B({0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0, 1});
  r.AttachBytes(negative);
  // Read as signed the count is -2, which means no values; only the four count bytes are consumed.
  EXPECT_TRUE(r.ReadI64List().empty());
  EXPECT_EQ(r.Position(), 4);
}

// Two equal results in a row show that ReadRest is a look ahead: a caller that wants to consume
// those bytes has to skip them itself, as done below.
TEST(PacketReader, ReadRestDoesNotMoveTheCursor) {
  const ByteBuffer bytes = B({1, 2, 3});
  PacketReader r;
  r.AttachBytes(bytes);
  r.ReadU8();
  EXPECT_EQ(r.ReadRest(), B({2, 3}));
  EXPECT_EQ(r.ReadRest(), B({2, 3}));
  EXPECT_EQ(r.Position(), 1);
  r.Skip(2);
  EXPECT_EQ(r.ReadRest(), ByteBuffer());
}

// Load takes a copy, so the caller may change or free its buffer afterwards. An empty load still
// succeeds, and every read on it gives the zero or empty value without moving the cursor.
TEST(PacketReader, LoadCopiesAndAnEmptyLoadReadsShort) {
  ByteBuffer bytes = B({0, 0, 0, 9});
  PacketReader r;
  ASSERT_TRUE(r.Load(bytes));
  bytes[3] = 1;  // the reader holds its own copy
  EXPECT_EQ(r.ReadI32(), 9);
  EXPECT_TRUE(r.Release());
  // Release reports whether there was an owned copy to give up; the first call gave it up, so the
  // second finds none.
  EXPECT_FALSE(r.Release());

  ASSERT_TRUE(r.Load(ByteBuffer()));
  EXPECT_EQ(r.Remaining(), 0);
  EXPECT_EQ(r.ReadU8(), 0);
  EXPECT_EQ(r.ReadI16(), 0);
  EXPECT_EQ(r.ReadI32(), 0);
  EXPECT_EQ(r.ReadI64(), 0);
  EXPECT_EQ(r.ReadVarint(), 0u);
  EXPECT_EQ(r.ReadText32(), "");
  EXPECT_EQ(r.ReadBytes(1), ByteBuffer());
  EXPECT_EQ(r.ReadRest(), ByteBuffer());
  EXPECT_EQ(r.Position(), 0);

  // A fresh reader reads short too.
  PacketReader fresh;
  EXPECT_FALSE(fresh.Has(1));
  // Zero bytes always fit while the cursor is not past the end, even with no buffer attached.
  EXPECT_TRUE(fresh.Has(0));
  EXPECT_EQ(fresh.ReadI32(), 0);
  EXPECT_EQ(fresh.CurrentAddress(), nullptr);
}

TEST(PacketReader, LoadHexDecodesIntoItsOwnBlock) {
  PacketReader r;
  ASSERT_TRUE(r.LoadHex("00 00 00 09 41"));
  EXPECT_EQ(r.ReadI32(), 9);
  EXPECT_EQ(r.ReadU8(), 0x41);
  EXPECT_TRUE(r.Release());
  ASSERT_TRUE(r.LoadHex("ABC"));  // odd: no bytes
  EXPECT_EQ(r.Remaining(), 0);
  // Loading succeeded but decoded to nothing, so there is no copy to release.
  EXPECT_FALSE(r.Release());

  // Beyond the reader's inline block the copy comes from the heap; loading
  // again gives it back, and a borrowed buffer before it is left alone.
  ByteBuffer big(3 * PacketReader::kInlineBytes);
  // The factor 13 is odd, so the pattern repeats only after 256 bytes, and bytes copied to a
  // shifted place would show up in the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 13);
  const ByteBuffer borrowed = B({1, 2});
  r.AttachBytes(borrowed);
  ASSERT_TRUE(r.LoadHex(BytesToHexText(big)));
  EXPECT_EQ(r.ReadRest(), big);
  // The reader still owns the heap copy of the previous load here, so this load has to replace one
  // owned block with another.
  ASSERT_TRUE(r.Load(big));
  EXPECT_EQ(r.ReadRest(), big);
  // One byte after a large load: the result must be that byte alone, with nothing left over from
  // the longer data.
  ASSERT_TRUE(r.LoadHex("7E"));
  EXPECT_EQ(r.ReadRest(), B({0x7E}));
  EXPECT_TRUE(r.Release());
  EXPECT_EQ(borrowed, B({1, 2}));
}

// An attached buffer stays the caller's: neither Release, a later Load nor the reader's destructor
// may free or change it. The caller in turn has to keep it alive and in place while the reader
// uses it.
TEST(PacketReader, BorrowedBufferOutlivesTheReader) {
  ByteBuffer bytes = B({1, 2, 3, 4});
  {
    PacketReader r;
    r.AttachBytes(bytes);
    // The same address as the vector's data proves that attaching makes no copy.
    EXPECT_EQ(r.CurrentAddress(), bytes.data());
    EXPECT_EQ(r.ReadU16(), 0x0102u);
    EXPECT_FALSE(r.Release());  // borrowed: left exactly as it is
    EXPECT_EQ(r.ReadU16(), 0x0304u);
  }
  EXPECT_EQ(bytes, B({1, 2, 3, 4}));
  bytes.push_back(5);  // still ours to change and free
  EXPECT_EQ(bytes.size(), 5u);

  // Loading after attaching neither frees nor changes the borrowed bytes.
  PacketReader r;
  r.AttachBytes(bytes);
  // The argument is a temporary that is gone after this line, so the read that follows works only
  // because Load copied it.
  ASSERT_TRUE(r.Load(B({9})));
  EXPECT_EQ(r.ReadU8(), 9);
  EXPECT_EQ(bytes, B({1, 2, 3, 4, 5}));
}

// A null address gives an empty buffer even when the count is not zero, so the count is not acted
// on without an address.
TEST(PacketReader, MakeBytesCopiesFromAnAddress) {
  const uint8_t raw[] = {7, 8, 9};
  EXPECT_EQ(PacketReader::MakeBytes(raw, 2), B({7, 8}));
  EXPECT_EQ(PacketReader::MakeBytes(raw, 0), ByteBuffer());
  EXPECT_EQ(PacketReader::MakeBytes(nullptr, 3), ByteBuffer());
}

// A view gives the address and length of the bytes inside the packet without copying them, so it
// is valid only as long as the buffer is. The key 12 and the count 02 take two bytes, which puts
// the data at offset 2 and the cursor at 4 afterwards.
TEST(PacketReader, ViewsBytesInPlace) {
  GuardedBytes bytes(B({0x12, 0x02, 0xAB, 0xCD, 0x07}));
  PacketReader r;
  r.Attach(bytes.data(), bytes.size());
  const uint8_t* address = nullptr;
  // Starts at a value no view can have, so the check below shows that the call set it.
  int32_t length = -1;
  r.ViewFieldBytes(address, length);
  EXPECT_EQ(address, bytes.data() + 2);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(r.Position(), 4);
  EXPECT_EQ(r.ReadU8(), 7);
}

// ---- hostile packets: nothing is ever read outside the buffer ---------------

constexpr int kAccessViolationExit = 42;

// Turns an access violation into an exit code of its own, so the exit test can tell the expected
// fault from any other exception, which exits with 1. ExitProcess does not return, hence no return
// value.
LONG WINAPI ExitOnAccessViolation(EXCEPTION_POINTERS* e) {
  ExitProcess(e->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION ? kAccessViolationExit : 1);
}

// The guard itself: the byte after a guarded buffer cannot be read.
TEST(PacketReaderHostile, GuardPageFaultsOneBytePastTheEnd) {
  GuardedBytes bytes(B({1, 2, 3}));
  // Reading through a volatile pointer keeps the compiler from dropping the access. The last byte
  // must be readable, or the fault tested next would prove nothing about where the guard begins.
  EXPECT_EQ(*static_cast<const volatile uint8_t*>(bytes.data() + 2), 3);
  // EXPECT_EXIT runs the block in a child process, so neither the fault nor the exception filter
  // touches this one.
  EXPECT_EXIT(
      {
        SetUnhandledExceptionFilter(ExitOnAccessViolation);
        (void)*static_cast<const volatile uint8_t*>(bytes.data() + 3);
      },
      ::testing::ExitedWithCode(kAccessViolationExit), "");
}

// The counts sit where narrowing or adding goes wrong: 2^32 cut to 32 bits is 0, 2^32 - 1 is -1,
// and 7 is simply more than the five bytes left. All must be refused as a whole, with the cursor
// unmoved.
TEST(PacketReaderHostile, HugeAndNegativeCountsReadNothing) {
  const int64_t kCounts[] = {-1,
                             std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max(),
                             int64_t{1} << 31,
                             (int64_t{1} << 32) - 1,
                             int64_t{1} << 32,
                             std::numeric_limits<int64_t>::max(),
                             std::numeric_limits<int64_t>::min(),
                             7};
  GuardedBytes bytes(B({1, 2, 3, 4, 5, 6}));
  for (const int64_t count : kCounts) {
    PacketReader r;
    r.Attach(bytes.data(), bytes.size());
    // Puts the cursor at 1, so that adding it to the largest 64-bit count would overflow; at
    // position 0 that case would stay hidden.
    r.ReadU8();
    EXPECT_FALSE(r.Has(count)) << count;
    EXPECT_EQ(r.ReadBytes(count), ByteBuffer()) << count;
    EXPECT_EQ(r.PeekBytes(count), ByteBuffer()) << count;
    r.Skip(count);
    EXPECT_EQ(r.Position(), 1) << count;
  }
}

// Each count is one that goes wrong in 32-bit arithmetic. In the Incl row, 80 00 00 03 is
// negative, and taking 4 from it would wrap to 2^31 - 1, a huge positive length. In the last list
// row 8 x 2^29 is 2^32, which wraps to 0; the result is still two values, the one present and a 0.
TEST(PacketReaderHostile, CountPrefixesNearTheLimitsGiveEmptyValues) {
  const TextCase cases[] = {
      {"text32 FF FF FF FF", B({0xFF, 0xFF, 0xFF, 0xFF, 'a'}), [](PacketReader& r) { return r.ReadText32(); }, "", 4},
      {"text32 7F FF FF FF", B({0x7F, 0xFF, 0xFF, 0xFF, 'a'}), [](PacketReader& r) { return r.ReadText32(); }, "", 4},
      {"text32 80 00 00 00", B({0x80, 0x00, 0x00, 0x00, 'a'}), [](PacketReader& r) { return r.ReadText32(); }, "", 4},
      {"text32incl 7F FF FF FF", B({0x7F, 0xFF, 0xFF, 0xFF, 'a'}),
       [](PacketReader& r) { return r.ReadTextLen32Incl(); }, "", 4},
      {"text32incl 80 00 00 03 (would wrap below 4)", B({0x80, 0x00, 0x00, 0x03, 'a'}),
       [](PacketReader& r) { return r.ReadTextLen32Incl(); }, "", 4},
      {"text16 FF FF", B({0xFF, 0xFF, 'a'}), [](PacketReader& r) { return r.ReadTextLen16(); }, "", 2},
      {"varint-counted FF FF FF FF 0F", B({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a'}),
       [](PacketReader& r) { return PacketText(r.ReadBytesVarintLen()); }, "", 5},
      {"varint-counted 2^31", B({0x80, 0x80, 0x80, 0x80, 0x08, 'a'}),
       [](PacketReader& r) { return PacketText(r.ReadBytesVarintLen()); }, "", 5},
      {"field bytes 2^64-1", B({0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 'a'}),
       [](PacketReader& r) { return PacketText(r.ReadFieldBytes()); }, "", 11},
      {"i64list FF FF FF FF", B({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1}),
       [](PacketReader& r) { return std::to_string(r.ReadI64List().size()); }, "0", 4},
      {"i64list 2^29 (8 x count wraps in 32 bits)", B({0x20, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 1}),
       [](PacketReader& r) { return std::to_string(r.ReadI64List().size()); }, "2", 12},
  };
  for (const TextCase& c : cases) {
    GuardedBytes bytes(c.bytes);
    PacketReader r;
    r.Attach(bytes.data(), bytes.size());
    EXPECT_EQ(c.read(r), c.text) << c.name;
    EXPECT_EQ(r.Position(), c.position) << c.name;
  }
}

// Every read after the cursor went past the end is short.
void ExpectEverythingShort(PacketReader& r, const char* name) {
  // Kept to show at the end that none of the reads moved the cursor, neither further out nor back
  // into the data.
  const int64_t at = r.Position();
  EXPECT_LT(r.Remaining(), 0) << name;
  // A fresh reader answers true to Has(0), but here the cursor is beyond the end, so not even zero
  // bytes fit.
  EXPECT_FALSE(r.Has(0)) << name;
  EXPECT_EQ(r.ReadU8(), 0) << name;
  EXPECT_EQ(r.PeekU8(), 0) << name;
  EXPECT_EQ(r.ReadI16(), 0) << name;
  EXPECT_EQ(r.ReadI32(), 0) << name;
  EXPECT_EQ(r.ReadI64(), 0) << name;
  EXPECT_EQ(r.ReadFixed64(), 0u) << name;
  EXPECT_EQ(r.ReadVarint(), 0u) << name;
  EXPECT_EQ(r.ReadVarintBytes(), ByteBuffer()) << name;
  EXPECT_EQ(r.ReadBytes(0), ByteBuffer()) << name;
  EXPECT_EQ(r.ReadText32(), "") << name;
  EXPECT_EQ(r.ReadRest(), ByteBuffer()) << name;
  EXPECT_EQ(r.ReadFieldBytes(), ByteBuffer()) << name;
  EXPECT_EQ(r.Position(), at) << name;
}

// Views and SkipField advance by the stated length without checking it against the data. The
// position must therefore be kept in 64 bits: cut to 32, a length of 2^32 + 2 would move by only 2
// and put the cursor back on real bytes. After each move all reads have to be short.
TEST(PacketReaderHostile, UncheckedMovesPastTheEndNeverWrapBack) {
  struct Case {
    const char* name;
    ByteBuffer bytes;
    std::function<void(PacketReader&)> move;
    int64_t position;
  };
  const Case cases[] = {
      {"view with length 2^32-1", B({0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1, 2}),
       [](PacketReader& r) {
         // The non-null address and the length of 1 are placeholders, never read through; they
         // make it visible that a failed view resets both.
         const uint8_t* address = reinterpret_cast<const uint8_t*>(1);
         int32_t length = 1;
         r.ViewBytesVarintLen(address, length);
         EXPECT_EQ(address, nullptr);  // not all inside the packet: no view handed out
         EXPECT_EQ(length, 0);
       },
       5 + 0xFFFFFFFFLL},
      {"view with length 2^31", B({0x80, 0x80, 0x80, 0x80, 0x08, 1, 2}),
       [](PacketReader& r) {
         const uint8_t* address = nullptr;
         int32_t length = 0;
         // 2^31 is the first length that does not fit a signed 32-bit number, so a narrowed one
         // would move the cursor backwards.
         r.ViewBytesVarintLen(address, length);
       },
       5 + (int64_t{1} << 31)},
      {"field view one past the end", B({0x0A, 0x03, 1, 2}),
       [](PacketReader& r) {
         const uint8_t* address = nullptr;
         int32_t length = 0;
         // Two of the three promised bytes exist, but no partial view is given. The cursor still
         // moves the full 1 + 1 + 3 = 5, one past the four-byte packet.
         r.ViewFieldBytes(address, length);
         EXPECT_EQ(address, nullptr);
       },
       5},
      {"skip fixed64 near the end", B({1, 2, 3}), [](PacketReader& r) { r.SkipField(1); }, 8},
      {"skip fixed32 near the end", B({1, 2, 3}), [](PacketReader& r) { r.SkipField(5); }, 4},
      {"skip length-delimited 2^32-1", B({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), [](PacketReader& r) { r.SkipField(2); },
       5 + 0xFFFFFFFFLL},
      {"skip length-delimited 2^32 + 2, not 2", B({0x82, 0x80, 0x80, 0x80, 0x10, 1, 2, 3}),
       [](PacketReader& r) { r.SkipField(2); }, 5 + (int64_t{1} << 32) + 2},
      {"view with length 2^32 + 2, not 2", B({0x82, 0x80, 0x80, 0x80, 0x10, 1, 2, 3}),
       [](PacketReader& r) {
         const uint8_t* address = reinterpret_cast<const uint8_t*>(1);
         int32_t length = 1;
         r.ViewBytesVarintLen(address, length);
         EXPECT_EQ(address, nullptr);
         EXPECT_EQ(length, 0);
       },
       5 + (int64_t{1} << 32) + 2},
      {"many huge skips", B({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}),
       [](PacketReader& r) {
         r.SkipField(2);
         // Once past the end, each skip still adds its eight bytes, 8000 in all, so the position
         // keeps growing and does not stick at the end.
         for (int i = 0; i < 1000; ++i) r.SkipField(1);
       },
       5 + 0xFFFFFFFFLL + 8000},
  };
  for (const Case& c : cases) {
    GuardedBytes bytes(c.bytes);
    PacketReader r;
    r.Attach(bytes.data(), bytes.size());
    // The move comes first because ExpectEverythingShort requires a cursor that is already past
    // the end.
    c.move(r);
    EXPECT_EQ(r.Position(), c.position) << c.name;
    ExpectEverythingShort(r, c.name);
  }
}

// Runs random sequences of operations on one reader, so that each starts from whatever position
// the earlier ones left. The results are not compared with expected values; what is checked is
// that sizes, views and positions stay within the data, while the guard page catches reads beyond
// it.
TEST(PacketReaderHostile, RandomOperationsStayInsideTheBuffer) {
  std::mt19937 rng(20240917);
  // Half the bytes come from this list of zeros, extremes, continuation bytes and small field
  // keys, so random data often forms counts and fields that get past the first check.
  const uint8_t kLikely[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0x0A, 0x08};
  for (int round = 0; round < 3000; ++round) {
    ByteBuffer data(rng() % 24);
    for (auto& b : data) b = rng() % 2 ? kLikely[rng() % sizeof kLikely] : static_cast<uint8_t>(rng());
    GuardedBytes bytes(data);
    PacketReader r;
    r.Attach(bytes.data(), bytes.size());
    // Set once a view or SkipField has run, as these may leave the cursor beyond the end. From
    // then on the upper bound on the position no longer holds for the rest of the round.
    bool moved_unchecked = false;
    for (int step = 0; step < 24; ++step) {
      const uint8_t* address = nullptr;
      int32_t length = 0;
      size_t got = 0;
      // Twenty-two choices: cases 0 to 20, with 21 falling to the default.
      switch (rng() % 22) {
        case 0: r.ReadU8(); break;
        case 1: r.ReadI16(); break;
        case 2: r.ReadU16(); break;
        case 3: r.ReadI32(); break;
        case 4: r.ReadI64(); break;
        // The cast makes about half of the counts negative, and nearly all the others far larger
        // than the data.
        case 5: got = r.ReadBytes(static_cast<int32_t>(rng())).size(); break;
        case 6: got = r.ReadBytesLen16().size(); break;
        case 7: got = r.ReadTextLen32Incl().size(); break;
        case 8: got = r.ReadVarintBytes().size(); break;
        case 9: r.ReadVarint(); break;
        case 10: got = r.ReadBytesVarintLen().size(); break;
        case 11:
          r.ViewBytesVarintLen(address, length);
          moved_unchecked = true;
          break;
        case 12:
          r.SkipField(rng() % 8);
          moved_unchecked = true;
          break;
        case 13: r.ReadFieldVarint(); break;
        case 14: r.ReadFieldFixed32(); break;
        case 15: r.ReadFieldFixed64(); break;
        case 16: got = r.ReadFieldBytes().size(); break;
        case 17:
          r.ViewFieldBytes(address, length);
          moved_unchecked = true;
          break;
        case 18: got = r.ReadText32().size(); break;
        case 19:  // the last value may be the one a count promises past the data
          // A list may end in one 0 that the packet does not hold, so one value is taken off
          // before the size check. A 12-byte packet can give two values, 16 bytes, of which 8 are
          // compared.
          got = r.ReadI64List().size() * 8;
          got = got >= 8 ? got - 8 : 0;
          break;
        case 20: got = r.ReadRest().size(); break;
        default: r.Skip(static_cast<int32_t>(rng() % 8)); break;
      }
      ASSERT_LE(got, data.size());
      if (address != nullptr) {
        // The lower bound needs its own check: the memory before the data lies in readable pages,
        // so a view starting too early would not fault.
        ASSERT_GE(address, bytes.data());
        ASSERT_LE(address + length, bytes.data() + bytes.size());
        // Touches every byte of the view, so one that reached past the data would hit the guard
        // page.
        for (int32_t i = 0; i < length; ++i) (void)*static_cast<const volatile uint8_t*>(address + i);
      }
      ASSERT_GE(r.Position(), 0);
      // While only checked operations have run, the cursor may reach the end but not pass it.
      if (!moved_unchecked) {
        ASSERT_LE(r.Position(), bytes.size());
      }
    }
  }
}

}  // namespace
