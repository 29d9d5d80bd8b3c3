// The hash forms and byte scans: known values, every wide form against its
// byte-by-byte definition, and no read past a text ending at a page's end.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "table/hash_functions.h"
#include "table/hash_table.h"
#include "table_test_support.h"

namespace {

using table_test::GuardedPage;
using table_test::HashForm;
using table_test::ScopedFeatures;
using table_test::ScopedHashForm;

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
    EXPECT_EQ(table_test::ReferenceCrc32c(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;
    EXPECT_EQ(table_hash::Multiply31(c.bytes.data(), c.bytes.size()), c.multiply) << c.bytes;
  }
  EXPECT_EQ(HashTable::HashLong(true, 1), 0x493C7D27u);
  EXPECT_EQ(HashTable::HashLong(false, 1), 0x67E12CDFu);
}

TEST(HashFunctions, TableHashesFollowTheProcessWideForm) {
  for (HashForm form : {HashForm::kCrc, HashForm::kMultiply}) {
    ScopedHashForm scope(form);
    HashTable table;
    uint32_t length = 0;
    EXPECT_EQ(table.HashText("abc", &length), form == HashForm::kCrc ? 0x562F9CCDu : 0x00017862u);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(table.HashText("ab\0cd", &length), table.HashBytes("ab", 2));
    EXPECT_EQ(length, 2u);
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
  for (uint64_t key : {0ull, 1ull, 0x8000000000000000ull, 0x0123456789ABCDEFull}) {
    EXPECT_EQ(table_hash::Crc32cLong(key), table_test::ReferenceCrc32c(&key, 8));
    EXPECT_EQ(table_hash::Multiply31Long(key), table_test::ReferenceMultiply31(&key, 8));
  }
}

using TextLengthForm = uint32_t (*)(const char*);
struct NamedTextLength {
  const char* name;
  TextLengthForm form;
};
const NamedTextLength kTextLengthForms[] = {
    {"avx2", table_hash::TextLengthAvx2},
    {"sse2", table_hash::TextLengthSse2},
    {"words", table_hash::TextLengthWords},
    {"bytes", table_hash::TextLengthBytes},
};

TEST(HashFunctions, EveryTextLengthFormCountsLikeTheByteLoop) {
  std::vector<char> text(200, 'x');
  for (size_t offset = 0; offset < 64; ++offset) {
    for (size_t length = 0; offset + length < text.size() - 1; ++length) {
      std::fill(text.begin(), text.end(), static_cast<char>(0xB0));
      text[offset + length] = 0;
      for (const NamedTextLength& f : kTextLengthForms) {
        ASSERT_EQ(f.form(text.data() + offset), length) << f.name << " " << offset << " " << length;
      }
    }
  }
}

TEST(HashFunctions, TextLengthNeverReadsPastTheLastCommittedByte) {
  GuardedPage page;
  std::string text(200, 'q');
  for (size_t length = 0; length < text.size(); ++length) {
    // The text's 0 byte is the last accessible byte.
    const char* at = reinterpret_cast<const char*>(page.End(text.c_str() + text.size() - length, length + 1));
    for (const NamedTextLength& f : kTextLengthForms) ASSERT_EQ(f.form(at), length) << f.name;
  }
}

TEST(HashFunctions, TheChosenFormIsUsedByTextLength) {
  struct Case {
    bool sse2, avx2;
  };
  GuardedPage page;
  for (Case c : {Case{true, true}, Case{true, false}, Case{false, false}}) {
    ScopedFeatures scope(c.sse2, true, c.avx2);
    for (size_t length : {0u, 1u, 15u, 16u, 31u, 32u, 33u, 100u}) {
      std::string text(length, 'z');
      const char* at = reinterpret_cast<const char*>(page.End(text.c_str(), length + 1));
      ASSERT_EQ(HashTable::TextLength(at), length);
    }
  }
  EXPECT_EQ(HashTable::TextLength(nullptr), 0u);
}

TEST(HashFunctions, BytesEqualFormsAgreeWithTheByteComparison) {
  std::mt19937 random(11);
  std::vector<uint8_t> a(120), b(120);
  for (size_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<uint8_t>(random());
  for (size_t size = 1; size <= 100; ++size) {
    ASSERT_TRUE(table_hash::BytesEqualSse2(a.data() + 3, b.data() + 3, size));
    ASSERT_TRUE(table_hash::BytesEqualWords(a.data() + 3, b.data() + 3, size));
    for (size_t differ = 0; differ < size; ++differ) {
      b[3 + differ] ^= 0x40;
      ASSERT_FALSE(table_hash::BytesEqualSse2(a.data() + 3, b.data() + 3, size)) << size << " " << differ;
      ASSERT_FALSE(table_hash::BytesEqualWords(a.data() + 3, b.data() + 3, size)) << size << " " << differ;
      b[3 + differ] ^= 0x40;
    }
  }
}

TEST(HashFunctions, BytesEqualStaysInsideRunsEndingAtAPageEnd) {
  GuardedPage page_a;
  GuardedPage page_b;
  const std::string bytes(70, 'k');
  for (size_t size = 1; size <= bytes.size(); ++size) {
    const uint8_t* x = page_a.End(bytes.data(), size);
    const uint8_t* y = page_b.End(bytes.data(), size);
    for (bool sse2 : {true, false}) {
      ScopedFeatures scope(sse2, true, true);
      ASSERT_TRUE(HashTable::BytesEqual(x, y, static_cast<uint32_t>(size)));
    }
  }
}

TEST(HashFunctions, BytesEqualEdges) {
  const char run[] = "same";
  EXPECT_FALSE(HashTable::BytesEqual(nullptr, run, 4));
  EXPECT_FALSE(HashTable::BytesEqual(run, nullptr, 4));
  EXPECT_FALSE(HashTable::BytesEqual(run, run, 0));
  EXPECT_TRUE(HashTable::BytesEqual(run, run, 4));
  EXPECT_TRUE(HashTable::BytesEqual(run, "samf", 3));
  EXPECT_FALSE(HashTable::BytesEqual(run, "samf", 4));
}

TEST(HashFunctions, Log2) {
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {16, 4}, {100, 0}, {1u << 30, 30}, {1u << 31, 31}};
  for (auto [n, exponent] : cases) EXPECT_EQ(HashTable::Log2(n), exponent) << n;
}

}  // namespace
