#include "bridge/hex_text.h"

#include <gtest/gtest.h>

#include <random>

namespace {

ByteBuffer B(std::initializer_list<int> v) {
  ByteBuffer out;
  for (int x : v) out.push_back(static_cast<uint8_t>(x));
  return out;
}

TEST(HexText, EncodesCanonicalForm) {
  EXPECT_EQ(BytesToHexText(B({0x00, 0x1F, 0xA0, 0xFF})), "00 1F A0 FF");
  EXPECT_EQ(BytesToHexText(B({0x0A})), "0A");
  EXPECT_EQ(BytesToHexText(B({0x7E})), "7E");
  EXPECT_EQ(BytesToHexText(ByteBuffer{}), "");
}

TEST(HexText, DecodesLeniently) {
  struct Case {
    const char* name;
    std::string text;
    ByteBuffer bytes;
  };
  const ByteBuffer four = B({0x00, 0x1F, 0xA0, 0xFF});
  const Case cases[] = {
      {"canonical", "00 1F A0 FF", four},
      {"no spaces", "001FA0FF", four},
      {"lower case, CR LF and double space", "00 1f\r\n a0  ff", four},
      {"full-width space", "00\xA1\xA1" "1F A0 FF", four},
      {"empty", "", {}},
      {"odd length", "ABC", {}},
      {"lone LF stays", "AB\nCD", {}},
      {"LF LF is a pair of non-digits", "AB\n\nCD", B({0xAB, 0x00, 0xCD})},
      {"CR CR LF LF goes in the second round", "AB\r\r\n\nCD", B({0xAB, 0xCD})},
      {"non-digits read as 0", "ZZ", B({0x00})},
      {"1G", "1G", B({0x10})},
      {"GBK trail byte 0x20 is not a space", "\x81\x20", B({0x00})},
      {"lone CR stays", "A\rB", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(HexTextToBytes(c.text), c.bytes) << c.name;
}

TEST(HexText, RoundTripsRandomBuffers) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 500; ++round) {
    ByteBuffer bytes(rng() % 300);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    const GbkText text = BytesToHexText(bytes);
    ASSERT_EQ(text.size(), bytes.empty() ? 0 : 3 * bytes.size() - 1);
    ASSERT_EQ(HexTextToBytes(text), bytes);
  }
}

}  // namespace
