// The hash forms and byte comparisons: known values, every wide form against
// its byte-by-byte definition, and no read past a run ending at a page's end.
// (The text length scan's forms are tested with it, in tests/base.)
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/text_length.h"
#include "table/hash_functions.h"
#include "table/hash_table.h"
#include "table_test_support.h"

namespace {

using table_test::GuardedPage;
using table_test::HashForm;
using table_test::ScopedFeatures;
using table_test::ScopedHashForm;

// Both forms start from 0, take bytes as unsigned and have no closing step. The multiply form is h
// * 31 + byte: for "abc", 97 * 31 + 98 = 3105, then 3105 * 31 + 99 = 96354 = 0x17862. The second
// case has only bytes above 0x7F, so a signed read would give other values.
TEST(HashFunctions, KnownValuesInBothForms) {
  struct Case {
    std::string bytes;
    uint32_t crc;
    uint32_t multiply;
  };
  const Case cases[] = {
      {"abc", 0x562F9CCD, 0x00017862},
      {"名称", 0xFEB9119C, 0x005C690B},  // C3 FB B3 C6
      {std::string("\x01\0\0\0\0\0\0\0", 8), 0x493C7D27, 0x67E12CDF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table_hash::Crc32c(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;
    // The reference must meet the same constants, because the random tests below have nothing else
    // to compare with.
    EXPECT_EQ(table_test::ReferenceCrc32c(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;
    EXPECT_EQ(table_hash::Multiply31(c.bytes.data(), c.bytes.size()), c.multiply) << c.bytes;
  }
  // A number hashes as its eight little-endian bytes, so 1 must give the values of the third case.
  // In the multiply form that is 31^7 modulo 2^32, 0x67E12CDF.
  EXPECT_EQ(table_hash::HashLong(true, 1), 0x493C7D27u);
  EXPECT_EQ(table_hash::HashLong(false, 1), 0x67E12CDFu);
}

TEST(HashFunctions, TableHashesFollowTheProcessWideForm) {
  for (HashForm form : {HashForm::kCrc, HashForm::kMultiply}) {
    ScopedHashForm scope(form);
    HashTable table;
    uint32_t length = 0;
    EXPECT_EQ(table.HashText("abc", &length), form == HashForm::kCrc ? 0x562F9CCDu : 0x00017862u);
    EXPECT_EQ(length, 3u);
    // HashText ends at the first 0 byte: of these five characters only "ab" counts, and the length
    // reported is 2.
    EXPECT_EQ(table.HashText("ab\0cd", &length), table.HashBytes("ab", 2));
    EXPECT_EQ(length, 2u);
    // Null hashes to 0 and still writes the length, which held 2 from the call before. HashBytes
    // gives 0 for null whatever size comes with it.
    EXPECT_EQ(table.HashText(nullptr, &length), 0u);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(table.HashBytes(nullptr, 5), 0u);
  }
}

TEST(HashFunctions, CrcInstructionMatchesTheBitwiseDefinition) {
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(300);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  for (size_t offset = 0; offset < 8; ++offset) {
    // The step grows with the size: 0 to 8 are all tried, then 10, 12, 14, 16, 19 and on. With the
    // eight offsets this varies both the alignment of the start and the tail left after whole
    // words.
    for (size_t size = 0; size + offset <= bytes.size(); size += 1 + size / 8) {
      ASSERT_EQ(table_hash::Crc32c(bytes.data() + offset, size),
                table_test::ReferenceCrc32c(bytes.data() + offset, size))
          << offset << " " << size;
      ASSERT_EQ(table_hash::Multiply31(bytes.data() + offset, size),
                table_test::ReferenceMultiply31(bytes.data() + offset, size));
    }
  }
  // Byte by byte accumulation gives the same hash as whole words.
  uint32_t crc = 0, multiply = 0;
  for (uint8_t b : bytes) {
    crc = table_hash::Crc32cByte(crc, b);
    multiply = table_hash::Multiply31Byte(multiply, b);
  }
  EXPECT_EQ(crc, table_hash::Crc32c(bytes.data(), bytes.size()));
  EXPECT_EQ(multiply, table_hash::Multiply31(bytes.data(), bytes.size()));
  // A 64-bit key must hash like its own eight bytes in memory. The four keys have bits set in
  // neither half, the low half, the high half and both.
  for (uint64_t key : {0ull, 1ull, 0x8000000000000000ull, 0x0123456789ABCDEFull}) {
    EXPECT_EQ(table_hash::Crc32cLong(key), table_test::ReferenceCrc32c(&key, 8));
    EXPECT_EQ(table_hash::Multiply31Long(key), table_test::ReferenceMultiply31(&key, 8));
  }
}

TEST(HashFunctions, OnePassTextHashesEqualLengthThenHash) {
  std::mt19937 random(3);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 40, 'a');
    for (char& c : text) c = static_cast<char>(random() % 6 == 0 ? 0 : 0x20 + random() % 0xD0);
    // Without a 0 byte find gives npos, which min turns into the full size. Either limit can then
    // end the hash: for 20 bytes with the first 0 at 12, the sizes 20, 10 and 12 give n = 12, 10
    // and 12.
    const size_t zero = std::min(text.find('\0'), text.size());
    for (size_t size : {text.size(), text.size() / 2, zero}) {
      const size_t n = std::min(size, zero);
      const table_hash::TextHash crc = table_hash::Crc32cText(text.c_str(), size);
      EXPECT_EQ(crc.hash, table_test::ReferenceCrc32c(text.data(), n));
      EXPECT_EQ(crc.length, n);
      const table_hash::TextHash multiply = table_hash::Multiply31Text(text.c_str(), size);
      EXPECT_EQ(multiply.hash, table_test::ReferenceMultiply31(text.data(), n));
      ASSERT_EQ(multiply.length, n);
    }
  }
}

TEST(HashFunctions, OnePassTextHashStaysInsideItsSize) {
  GuardedPage page;
  const std::string text(40, 'h');
  for (size_t size = 0; size <= text.size(); ++size) {
    // No 0 byte at all: the hash must stop at size, the last accessible byte.
    const char* at = reinterpret_cast<const char*>(page.End(text.data(), size));
    ASSERT_EQ(table_hash::Crc32cText(at, size).length, size);
    ASSERT_EQ(table_hash::Multiply31Text(at, size).hash, table_test::ReferenceMultiply31(text.data(), size));
  }
}

// The feature override of the table tests reaches the text length scan too.
TEST(HashFunctions, TheChosenFormIsUsedByTextLength) {
  struct Case {
    bool sse2, avx2;
  };
  GuardedPage page;
  for (Case c : {Case{true, true}, Case{true, false}, Case{false, false}}) {
    ScopedFeatures scope(c.sse2, true, c.avx2);
    // The lengths lie on both sides of 16 and 32, where a scan in 16 or 32 byte blocks passes from
    // one block to the next.
    for (size_t length : {0u, 1u, 15u, 16u, 31u, 32u, 33u, 100u}) {
      std::string text(length, 'z');
      // The copy includes the closing 0 byte, which becomes the last accessible byte; a scan that
      // runs on past it faults.
      const char* at = reinterpret_cast<const char*>(page.End(text.c_str(), length + 1));
      ASSERT_EQ(TextLength(at), length);
    }
  }
  EXPECT_EQ(TextLength(nullptr), 0u);
}

TEST(HashFunctions, BytesEqualFormsAgreeWithTheByteComparison) {
  std::mt19937 random(11);
  std::vector<uint8_t> a(120), b(120);
  for (size_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<uint8_t>(random());
  // Starting 3 bytes into each buffer keeps the runs off word boundaries. BytesEqualShort is
  // called for sizes 1 to 15 only, and no form is called with size 0.
  for (size_t size = 1; size <= 100; ++size) {
    ASSERT_TRUE(table_hash::BytesEqualSse2(a.data() + 3, b.data() + 3, size));
    ASSERT_TRUE(table_hash::BytesEqualWords(a.data() + 3, b.data() + 3, size));
    if (size < 16) {
      ASSERT_TRUE(table_hash::BytesEqualShort(a.data() + 3, b.data() + 3, size));
    }
    // One flipped bit at each position in turn must be noticed, including in the tail after the
    // last whole block. The second XOR restores the byte, so the buffers are equal again for the
    // next position.
    for (size_t differ = 0; differ < size; ++differ) {
      b[3 + differ] ^= 0x40;
      ASSERT_FALSE(table_hash::BytesEqualSse2(a.data() + 3, b.data() + 3, size)) << size << " " << differ;
      ASSERT_FALSE(table_hash::BytesEqualWords(a.data() + 3, b.data() + 3, size)) << size << " " << differ;
      if (size < 16) {
        ASSERT_FALSE(table_hash::BytesEqualShort(a.data() + 3, b.data() + 3, size)) << size;
      }
      b[3 + differ] ^= 0x40;
    }
  }
}

// Each operand has a page of its own, so reading too far on either side faults, with and without
// SSE2.
TEST(HashFunctions, BytesEqualStaysInsideRunsEndingAtAPageEnd) {
  GuardedPage page_a;
  GuardedPage page_b;
  const std::string bytes(70, 'k');
  for (size_t size = 1; size <= bytes.size(); ++size) {
    const uint8_t* x = page_a.End(bytes.data(), size);
    const uint8_t* y = page_b.End(bytes.data(), size);
    for (bool sse2 : {true, false}) {
      ScopedFeatures scope(sse2, true, true);
      ASSERT_TRUE(table_hash::BytesEqual(x, y, static_cast<uint32_t>(size)));
    }
  }
}

TEST(HashFunctions, BytesEqualEdges) {
  const char run[] = "same";
  EXPECT_FALSE(table_hash::BytesEqual(nullptr, run, 4));
  EXPECT_FALSE(table_hash::BytesEqual(run, nullptr, 4));
  // An empty run equals nothing, not even itself, and null equals nothing either. The last two
  // checks differ only in size: "same" and "samf" agree over 3 bytes and part at the fourth.
  EXPECT_FALSE(table_hash::BytesEqual(run, run, 0));
  EXPECT_TRUE(table_hash::BytesEqual(run, run, 4));
  EXPECT_TRUE(table_hash::BytesEqual(run, "samf", 3));
  EXPECT_FALSE(table_hash::BytesEqual(run, "samf", 4));
}

// The exponent is exact for powers of two; any other number here, such as 3 or 100, gives 0, as
// does 0 itself. A result of 0 therefore doesn't single out n = 1.
TEST(HashFunctions, Log2) {
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {16, 4}, {100, 0}, {1u << 30, 30}, {1u << 31, 31}};
  for (auto [n, exponent] : cases) EXPECT_EQ(table_hash::Log2(n), exponent) << n;
}

}  // namespace
