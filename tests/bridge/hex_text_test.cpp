#include "bridge/hex_text.h"
#include "bridge/hex_text_paths.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "base/processor_features.h"
#include "guarded_page.h"
#include "reference/hex_model.h"

namespace {

ByteBuffer B(std::initializer_list<int> v) {
  ByteBuffer out;
  for (int x : v) out.push_back(static_cast<uint8_t>(x));
  return out;
}

// Every way this build can decode: the public function, and each path the
// processor allows, into memory of exactly the promised bound.
void ExpectAllDecodersAgree(const std::string& text, const ByteBuffer& expected) {
  // A failed ASSERT returns from this helper only; the calling test goes on with its next text.
  ASSERT_EQ(HexTextToBytes(text), expected) << testing::PrintToString(text);
  const size_t bound = HexBytesBound(text.size());
  // The paths share this buffer, each writing from its start. The guard is checked after each one,
  // so an overrun is reported at the path that made it.
  ByteBuffer out(bound + 1, 0xEE);  // one guard byte past the bound
  // The decoder runs while the arguments are evaluated, so the copy is made from bytes already
  // written and is as long as the count it returned.
  ASSERT_EQ(ByteBuffer(out.begin(), out.begin() + hex_paths::DecodeScalar(text, out.data())), expected)
      << "scalar " << testing::PrintToString(text);
  ASSERT_EQ(out[bound], 0xEE);
  // A path the processor lacks is skipped without a message, so a pass on such a machine says
  // nothing about it.
  if (hex_paths::HaveSsse3()) {
    ASSERT_EQ(ByteBuffer(out.begin(), out.begin() + hex_paths::DecodeSsse3(text, out.data())), expected)
        << "ssse3 " << testing::PrintToString(text);
    ASSERT_EQ(out[bound], 0xEE);
  }
  if (hex_paths::HaveAvx2()) {
    ASSERT_EQ(ByteBuffer(out.begin(), out.begin() + hex_paths::DecodeAvx2(text, out.data())), expected)
        << "avx2 " << testing::PrintToString(text);
    ASSERT_EQ(out[bound], 0xEE);
  }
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
      {"trailing space", "AB CD ", B({0xAB, 0xCD})},
      {"a lone high byte at the end stands alone", "AB\x80", {}},
      {"CR LF split by a space goes in the first round", "AB\r \nCD", B({0xAB, 0xCD})},
      {"a removed CR LF brings a lead byte to a new trail", "\x80\r\n A", B({0x0A})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexTextToBytes(c.text), c.bytes) << c.name;
    EXPECT_EQ(reference::DecodeHex(c.text), c.bytes) << c.name << " (reference)";
    ExpectAllDecodersAgree(c.text, c.bytes);
  }
}

TEST(HexText, RoundTripsRandomBuffersOnEveryPath) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 500; ++round) {
    // The first hundred rounds take the lengths 0 to 99 in turn, so each short tail is met; the
    // rest go up to 2999 bytes.
    ByteBuffer bytes(round < 100 ? round : rng() % 3000);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    const GbkText text = BytesToHexText(bytes);
    ASSERT_EQ(text.size(), HexTextLength(bytes.size()));
    ExpectAllDecodersAgree(text, bytes);

    // The extra '#' must survive: an encoder that wrote a space after the last byte would
    // overwrite it, and one that stopped early would leave others in the text.
    std::string scalar(text.size() + 1, '#');
    hex_paths::EncodeScalar(bytes.data(), bytes.size(), scalar.data());
    ASSERT_EQ(scalar, text + "#");
    if (hex_paths::HaveSsse3()) {
      std::string vector(text.size() + 1, '#');
      hex_paths::EncodeSsse3(bytes.data(), bytes.size(), vector.data());
      ASSERT_EQ(vector, text + "#");
    }
  }
}

// The public functions take their path from the usable processor features,
// so the test override narrows them too: each set decodes and encodes as the
// documented rule does.
TEST(HexText, EveryFeatureSetTheOverrideAllowsDecodesAndEncodesAlike) {
  ProcessorFeatures ssse3_only;
  ssse3_only.sse2 = ssse3_only.ssse3 = true;
  std::mt19937 rng(77);
  for (const ProcessorFeatures& features : {ThisProcessor(), ssse3_only, ProcessorFeatures{}}) {
    OverrideProcessorFeaturesForTest(features);
    EXPECT_EQ(UsableFeatures().avx2, features.avx2 && ThisProcessor().avx2);
    EXPECT_EQ(UsableFeatures().ssse3, features.ssse3 && ThisProcessor().ssse3);
    for (int round = 0; round < 200; ++round) {
      ByteBuffer bytes(rng() % 400);
      for (auto& b : bytes) b = static_cast<uint8_t>(rng());
      const GbkText text = BytesToHexText(bytes);
      ASSERT_EQ(text, reference::EncodeHex(bytes.data(), bytes.size()));
      std::string mixed = text;
      if (!mixed.empty()) mixed[rng() % mixed.size()] = "\r\n a\x80"[rng() % 5];
      ASSERT_EQ(HexTextToBytes(mixed), reference::DecodeHex(mixed));
      ASSERT_EQ(HexTextToBytes(text), bytes);
    }
  }
  RestoreProcessorFeaturesForTest();
}

// Random texts from the characters the rule treats specially, and canonical
// texts with a few characters changed, inserted or removed anywhere (inside
// and across the 48-character blocks the fast path reads), all decoded as
// the plain rule does.
TEST(HexText, DecodesMixedTextsExactlyAsThePlainRule) {
  std::mt19937 rng(20251224);
  const char kAlphabet[] = "0123456789ABCDEFabcdef GZ\r\n\t\x00\x80\xA1\xA1\xA1\xFE\x20\x20";
  const size_t letters = sizeof kAlphabet - 1;
  auto random_char = [&] { return kAlphabet[rng() % letters]; };
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    if (round % 2 == 0) {
      text.resize(rng() % (round % 10 == 0 ? 2000 : 120));
      for (char& c : text) c = random_char();
    } else {
      ByteBuffer bytes(rng() % (round % 10 == 1 ? 1200 : 80));
      for (auto& b : bytes) b = static_cast<uint8_t>(rng());
      text = BytesToHexText(bytes);
      if (rng() % 2) {
        for (char& c : text) {
          if (c >= 'A' && c <= 'F' && rng() % 2) c = static_cast<char>(c + 0x20);
        }
      }
      for (int edits = rng() % 4; edits > 0 && !text.empty(); --edits) {
        const size_t at = rng() % text.size();
        switch (rng() % 3) {
          case 0: text[at] = random_char(); break;
          case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), random_char()); break;
          default: text.erase(at, 1); break;
        }
      }
    }
    ExpectAllDecodersAgree(text, reference::DecodeHex(text));
  }
}

// Long mixed texts, whose cleaned characters fill the decoder's buffer
// several times (it is paired and refilled in the middle of a run), some with
// a few of the rule's special characters anywhere, each also cut short by a
// few characters.
TEST(HexText, LongMixedTextsAcrossTheBuffersRefills) {
  std::mt19937 rng(4096);
  const char* const kSpecials[] = {" ", "\r", "\n", "\r\n", "\xA1\xA1", "\xA1", "\x80", "G", "\t"};
  for (int round = 0; round < 24; ++round) {
    std::string text;
    const size_t size = 9000 + rng() % 30000;
    while (text.size() < size) {
      const char* digits = rng() % 2 ? "0123456789ABCDEF" : "0123456789abcdef";
      text += digits[rng() % 16];
      text += digits[rng() % 16];
      text.append(rng() % 4, ' ');
    }
    for (int k = round % 4 * 2; k > 0; --k) {
      text.insert(rng() % text.size(), kSpecials[rng() % std::size(kSpecials)]);
    }
    ExpectAllDecodersAgree(text, reference::DecodeHex(text));
    const std::string shorter = text.substr(0, text.size() - 1 - rng() % 70);
    ExpectAllDecodersAgree(shorter, reference::DecodeHex(shorter));
  }
}

TEST(HexText, EveryPositionOfABrokenCanonicalText) {
  ByteBuffer bytes(70);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  const GbkText canonical = BytesToHexText(bytes);
  const char kBreakers[] = {' ', '\r', '\n', 'g', '\x80', '\xA1', 'a'};
  for (size_t at = 0; at < canonical.size(); ++at) {
    for (const char breaker : kBreakers) {
      std::string changed = canonical;
      changed[at] = breaker;
      ExpectAllDecodersAgree(changed, reference::DecodeHex(changed));
      std::string inserted = canonical;
      inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(at), breaker);
      ExpectAllDecodersAgree(inserted, reference::DecodeHex(inserted));
    }
  }
}

// Canonical texts of every length up to 130 bytes, whole and with their last
// character changed, ending at the last accessible byte: every path decodes
// them as the rule does and reads nothing past their end (the last groups
// are read as a block ending there).
TEST(HexText, CanonicalTextsOfEveryLengthEndingAtAnInaccessiblePage) {
  GuardedPage page;
  ByteBuffer bytes(130);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 53 + 7);
  using Path = size_t (*)(std::string_view, uint8_t*);
  std::vector<Path> paths = {hex_paths::DecodeScalar};
  if (hex_paths::HaveSsse3()) paths.push_back(hex_paths::DecodeSsse3);
  if (hex_paths::HaveAvx2()) paths.push_back(hex_paths::DecodeAvx2);
  for (size_t size = 0; size <= bytes.size(); ++size) {
    const GbkText whole = BytesToHexText(bytes.data(), size);
    GbkText broken = whole;
    if (!broken.empty()) broken.back() = 'x';
    for (const GbkText& text : {whole, broken}) {
      const ByteBuffer expected = reference::DecodeHex(text);
      const auto* at = reinterpret_cast<const char*>(page.End(text.data(), text.size()));
      for (const Path decode : paths) {
        ByteBuffer out(HexBytesBound(text.size()) + 1);
        out.resize(decode(std::string_view(at, text.size()), out.data()));
        ASSERT_EQ(out, expected) << size << " " << text;
      }
    }
  }
}

TEST(HexText, CallersBuffersAreReused) {
  ByteBuffer bytes;
  HexTextToBytes("01 02 03", bytes);
  EXPECT_EQ(bytes, B({1, 2, 3}));
  // The next result is shorter, so an unchanged address shows that the old block was kept.
  const uint8_t* block = bytes.data();
  HexTextToBytes("0A 0B", bytes);
  EXPECT_EQ(bytes, B({0x0A, 0x0B}));
  EXPECT_EQ(bytes.data(), block);
  HexTextToBytes("ABC", bytes);
  EXPECT_TRUE(bytes.empty());

  GbkText text = "something longer than the hex of two bytes";
  const char* text_block = text.data();
  BytesToHexText(B({0xC3, 0xFB}).data(), 2, text);
  EXPECT_EQ(text, "C3 FB");
  EXPECT_EQ(text.data(), text_block);
  // A null pointer is valid with length 0, and the text held before must go.
  BytesToHexText(nullptr, 0, text);
  EXPECT_EQ(text, "");
}

TEST(HexText, HexTextOfIsTerminatedShortOrLong) {
  const ByteBuffer two = B({0x00, 0xFF});
  const HexTextOf short_text(two.data(), two.size());
  EXPECT_STREQ(short_text.c_str(), "00 FF");
  EXPECT_EQ(short_text.size(), 5u);
  const HexTextOf empty(nullptr, 0);
  EXPECT_STREQ(empty.c_str(), "");
  ByteBuffer many(2000, 0x5A);
  const HexTextOf long_text(many.data(), many.size());
  // Building the string from c_str() stops at the first NUL, so a missing terminator or an early
  // one shows up as a difference.
  EXPECT_EQ(std::string(long_text.c_str()), BytesToHexText(many));
}

}  // namespace
