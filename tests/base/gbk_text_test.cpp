#include "base/gbk_text.h"
#include "bridge/hex_text.h"  // kHexCleaningRule

#include <gtest/gtest.h>

namespace {

struct CharCase {
  GbkText text;  // the character looked at begins at byte 0
  size_t code_page_length;
  bool code_page_incomplete;
  size_t hex_cleaning_length;
};

TEST(GbkRule, StepsOverCharactersByTheCodePageOrByTheHexCleaningVariant) {
  const CharCase cases[] = {
      {"a", 1, false, 1},
      {"中", 2, false, 2},
      {"\x81\x40", 2, false, 2},  // the lowest lead and trail bytes
      {"\xFE\xFE", 2, false, 2},  // the highest
      {"\x81", 1, true, 1},        // the text ends inside the character
      {"\x81\x20", 1, true, 2},   // 0x20 cannot follow a lead byte: the cleaning takes it along
      {"\x81\x7F", 1, true, 2},
      {"\x81\xFF", 1, true, 2},
      {"\x80\x41", 1, false, 2},  // 0x80 is a character of its own, a lead byte to the cleaning
      {"\xFF\x41", 1, false, 2},
      {"\x41\x81", 1, false, 1},  // a trail byte value alone is an ordinary byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GbkCharLength(c.text, 0), c.code_page_length) << c.text;
    EXPECT_EQ(IsIncompleteGbkChar(c.text, 0), c.code_page_incomplete) << c.text;
    EXPECT_EQ(GbkCharLength(c.text, 0, kHexCleaningRule), c.hex_cleaning_length) << c.text;
  }
}

struct SplitCase {
  GbkText text;
  GbkText separator;
  std::vector<GbkText> segments;
};

TEST(SplitGbk, CutsAtSeparatorsInWholeCharacters) {
  const SplitCase cases[] = {
      {"", "\r\n", {}},
      {"abc", "\r\n", {"abc"}},
      {"a\r\nb", "\r\n", {"a", "b"}},
      {"a\r\n", "\r\n", {"a"}},                 // a final empty segment is dropped
      {"\r\na", "\r\n", {"", "a"}},             // a leading one is kept
      {"a\r\n\r\nb", "\r\n", {"a", "", "b"}},   // and one between two separators
      {"a\r\n\r\n", "\r\n", {"a", ""}},
      {"\r\n", "\r\n", {""}},
      {"名称\r\n值", "\r\n", {"名称", "值"}},
      // "AB" appears across the boundary of the double-byte \x81\x41 and B.
      {"\x81\x41" "B", "AB", {"\x81\x41" "B"}},
      {"1[2020年7月20日20时0分0秒]x[2020年7月20日20时0分0秒]", "[2020年7月20日20时0分0秒]", {"1", "x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitGbk(c.text, c.separator), c.segments) << c.text;
}

struct FindCase {
  GbkText text;
  GbkText needle;
  size_t from;
  bool ignore_case;
  size_t found;
};

TEST(FindGbk, FindsAtCharacterStartsFromOffset) {
  constexpr size_t npos = std::string_view::npos;
  const FindCase cases[] = {
      {"a1b2", "2", 2, false, 3},
      {"aa", "a", 0, false, 0},
      {"aa", "a", 1, false, 1},
      {"abc", "x", 0, false, npos},
      {"abc", "c", 3, false, npos},
      {"abc", "", 1, false, 1},
      {"\x81\x41" "A", "A", 0, false, 2},  // the trail byte 0x41 is not an A
      {"中1文2", "2", 2, false, 5},
      {"xA", "a", 0, true, 1},
      {"xA", "a", 0, false, npos},
      {"ＡＢ", "ａｂ", 0, true, 0},   // full-width letters
      {"Ωω", "ω", 0, true, 0},       // Greek
      {"Жж", "ж", 0, true, 0},       // Cyrillic
      {"中", "\xD6", 0, true, npos},  // half a character never matches
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindGbk(c.text, c.needle, c.from, c.ignore_case), c.found) << c.text << " / " << c.needle;
  }
}

}  // namespace
