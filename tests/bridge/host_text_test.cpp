// HostText: searches, splits and comparisons in whole GBK characters, the
// checked conversions, and the printer.
#include "bridge/host_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// GBK texts whose bytes hold the search text's bytes across a character
// boundary: a byte-wise search finds it, a character-wise one must not.
TEST(HostText, FindsNothingThatStartsOrEndsInsideACharacter) {
  const struct {
    const char* text;
    const char* needle;
  } cases[] = {
      {"疤炱鳣", "天气"},  // B0 CC | EC C6 | F8 40, and 天气 is CC EC C6 F8: one byte off
      {"疤炱鳣", "@"},     // 0x40, the last trail byte
      {"疤炱", "天"},      // CC EC, across 疤 and 炱
      {"中文", "形"},      // D6 D0 CE C4, and 形 is D0 CE
      {"疤炱鳣", "\xCC"},  // a lone byte, the trail of 疤
  };
  for (const auto& c : cases) {
    ASSERT_NE(std::string(c.text).find(c.needle), std::string::npos) << "byte-wise it is there";
    EXPECT_FALSE(HostText(c.text).Contains(c.needle)) << testing::PrintToString(HostText(c.text));
    EXPECT_EQ(HostText(c.text).Find(c.needle), HostText::npos);
    EXPECT_EQ(HostText(c.text).Split(c.needle), std::vector<HostText>{HostText(c.text)});
  }
  EXPECT_EQ(HostText("丁A").Find("A"), 2u);  // A1 is a trail byte; the 'A' after it is a character
  EXPECT_TRUE(HostText("今天气温").Contains("天气"));
  EXPECT_EQ(HostText("今天气温").Find("天气"), 2u);
  EXPECT_EQ(HostText("ab天气").Find("天气", 3), HostText::npos);
  EXPECT_TRUE(HostText("ＡＢＣ").ContainsIgnoringCase("ａｂ"));
}

TEST(HostText, StartsEndsSplitsAndReplacesInWholeCharacters) {
  EXPECT_TRUE(HostText("天气好").StartsWith("天气"));
  EXPECT_TRUE(HostText("天气好").EndsWith("好"));
  EXPECT_FALSE(HostText("疤炱鳣").EndsWith("\xC6\xF8\x40"));  // bytes of the end, cut out of 炱
  EXPECT_FALSE(HostText("中文").StartsWith("\xD6"));         // half of 中
  EXPECT_EQ(HostText("a，b，，c").Split("，"), (std::vector<HostText>{"a", "b", "", "c"}));
  EXPECT_EQ(HostText("疤炱鳣").Split("@"), (std::vector<HostText>{"疤炱鳣"}));
  EXPECT_EQ(HostText("疤炱鳣天气").Replace("天气", "晴"), HostText("疤炱鳣晴"));
  EXPECT_EQ(HostText("你好ab").CharacterCount(), 4u);
  EXPECT_EQ(HostText("你好ab").Characters(1, 3), HostText("好a"));
  EXPECT_EQ(HostText("你好").Characters(), (std::vector<HostText>{"你", "好"}));
  EXPECT_LT(HostText("a"), HostText("b"));
  EXPECT_LT(HostText("a"), HostText("啊"));
  EXPECT_LT(HostText("啊"), HostText("啊a"));
  EXPECT_EQ(HostText("ab") + "中", HostText("ab中"));
}

TEST(HostText, CheckedConversionsSayWhatWasLost) {
  const HostText::Checked emoji = HostText::FromUtf8Checked(u8"晴☀ and 😀?");
  EXPECT_EQ(emoji.text, HostText("晴? and ??"));
  EXPECT_FALSE(emoji.complete());
  EXPECT_EQ(emoji.lost, (std::vector<std::string>{"\xE2\x98\x80", "\xF0\x9F\x98\x80"}));
  // Outside the macro: GoogleTest's message would hold the literal's text, a
  // narrow literal that GBK cannot hold.
  const HostText unchecked = HostText::FromUtf8(u8"😀");
  EXPECT_EQ(unchecked, HostText("?"));  // the unchecked form writes "?" alone
  EXPECT_EQ(HostText::FromUtf8(std::string("\xE5\xA4\xA9")), HostText("天"));  // UTF-8 from a file

  const HostText::Checked whole = HostText::FromUtf8Checked(u8"天气 ok?");
  EXPECT_TRUE(whole.complete());
  EXPECT_EQ(whole.text, HostText("天气 ok?"));
  const HostText::Checked wide = HostText::FromUtf16Checked(u"天\xD83D");  // a lone surrogate
  EXPECT_EQ(wide.text, HostText("天?"));
  EXPECT_EQ(wide.lost.size(), 1u);
  EXPECT_EQ(HostText::FromUtf8Checked("a\xFF").lost.size(), 1u);  // no UTF-8 at all
}

TEST(HostText, PrintsAsReadableText) {
  EXPECT_EQ(testing::PrintToString(HostText("天气")), "\"\xE5\xA4\xA9\xE6\xB0\x94\"");  // UTF-8
}

}  // namespace
