// GBK from and to UTF-8 and UTF-16: the same expectations in the DLL's build
// (code page 936 through Windows) and natively (iconv).
#include <gtest/gtest.h>

#include <string>

#include "win/gbk_utf16.h"

namespace {

struct Case {
  const char* what;
  std::string utf8;
  std::u16string utf16;
  std::string gbk;  // what Utf8ToGbk and Utf16ToGbk give
};

// GBK bytes are written as escapes: the literals of this file must not
// depend on the execution character set.
const Case kCases[] = {
    {"empty", "", u"", ""},
    {"ASCII with a NUL inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    {"Chinese", "\xE4\xBD\xA0\xE5\xA5\xBD", u"\u4F60\u597D", "\xC4\xE3\xBA\xC3"},
    {"the euro sign of code page 936", "\xE2\x82\xAC", u"\u20AC", "\x80"},
    {"a character GBK lacks (Hangul)", "a\xED\x95\x9C" "b", u"a\uD55Cb", "a?b"},
    // No look-alike either: GBK has \u0101 (A8 A1), not \u0100.
    {"a character GBK lacks beside one it has", "\xC4\x80\xC4\x81", u"\u0100\u0101", "?\xA8\xA1"},
    {"a character outside the BMP", "x\xF0\x9F\x98\x80y", u"x\U0001F600y", "x?y"},
    {"two outside the BMP, one GBK character between",
     "\xF0\x9F\x98\x80\xE4\xB8\xAD\xF0\x9F\x98\x81", u"\U0001F600\u4E2D\U0001F601", "?\xD6\xD0?"},
};

TEST(GbkConversion, FromUnicode) {
  for (const Case& c : kCases) {
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.what;
    EXPECT_EQ(Utf16ToGbk(c.utf16), c.gbk) << c.what;
  }
}

TEST(GbkConversion, BackToUnicode) {
  for (const Case& c : kCases) {
    if (c.gbk.find('?') != std::string::npos) continue;  // nothing was lost
    EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.what;
    EXPECT_EQ(GbkToUtf16(c.gbk), c.utf16) << c.what;
  }
  EXPECT_EQ(GbkToUtf8("a?b"), "a?b");
}

TEST(GbkConversion, IllFormedInputBecomesQuestionMarks) {
  const struct {
    std::string utf8;
    std::string gbk;
  } utf8_cases[] = {
      {"\xE4\xB8" "A", "?A"},          // cut short: one part
      {"\xE4\xB8", "?"},               // cut short at the end
      {"\xC0\xAF", "??"},              // overlong: two bytes that begin nothing
      {"\xED\xA0\x80", "???"},         // a surrogate written in UTF-8
      {"\xFF" "a", "?a"},
      {"\xF4\x90\x80\x80", "????"},    // beyond U+10FFFF
  };
  for (const auto& c : utf8_cases) EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
  EXPECT_EQ(Utf16ToGbk(std::u16string(1, u'\xD800') + u"a"), "?a");  // a lone surrogate
  EXPECT_EQ(Utf16ToGbk(std::u16string(u"a").append(1, u'\xDC00')), "a?");
  // A lead byte at the end of a GBK text is no character.
  EXPECT_EQ(GbkToUtf8("a\xC4"), "a?");
}

TEST(GbkConversion, EveryGbkCharacterGoesThereAndBack) {
  // The GB2312 rows of GBK: B0A1..F7FE hold the common Chinese characters.
  int checked = 0;
  for (int lead = 0xB0; lead <= 0xF7; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      if (lead == 0xD7 && trail > 0xF9) continue;  // the row's unassigned tail
      const std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string wide = GbkToUtf16(gbk);
      ASSERT_EQ(wide.size(), 1u) << lead << " " << trail;
      ASSERT_EQ(Utf16ToGbk(wide), gbk);
      ASSERT_EQ(Utf8ToGbk(GbkToUtf8(gbk)), gbk);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 72 * 94 - 5);
}

}  // namespace
