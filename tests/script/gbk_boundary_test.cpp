// Characters that code page 936 cannot hold, on their way out of the script
// components: each becomes one question mark, never a look-alike that would
// change the data (Ī is not ī), and ordinary GBK text beside them is kept.
#include <gtest/gtest.h>

#include <string>

#include "script/regex_object.h"
#include "script_test_support.h"
#include "win/wide_text.h"

namespace {

TEST(GbkBoundary, WideTextHasNoBestFit) {
  const std::pair<std::wstring, GbkText> cases[] = {
      {L"\x012A", "?"},                            // Ī (best fit: ī)
      {L"\x0100\x00C0", "??"},                     // Ā À (best fit: ā à)
      {L"\xD83D\xDE00", "?"},                      // one character outside the basic plane
      {L"a\xD800" L"b\xDC00", "a?b?"},             // lone surrogates
      {L"\x4E2D\x6587 abc \x00E9\x00E0", "中文 abc éà"},  // é and à are in code page 936
      {L"\x012B\x0101", "īā"},
      {L"", ""},
  };
  for (const auto& [wide, gbk] : cases) EXPECT_EQ(Utf16ToGbk(wide), gbk) << gbk;
}

TEST(GbkBoundary, JsonObjectGivesQuestionMarks) {
  ScriptJson json;
  ASSERT_TRUE(json.Parse(R"({"i":"\u012a","aa":"\u0100\u00c0","face":"\ud83d\ude00","mixed":"中\u012a文\ud83d\ude00ī","\u012a":1})"));
  EXPECT_EQ(json.GetText("i"), "?");
  EXPECT_EQ(json.GetText("aa"), "??");
  EXPECT_EQ(json.GetText("face"), "?");
  EXPECT_EQ(json.GetText("mixed"), "中?文?ī");
  EXPECT_EQ(json.GetJson("mixed"), "\"中?文?ī\"");
  std::vector<GbkText> names;
  json.GetMemberNames(names);
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[4], "?");
  std::vector<GbkText> values;
  json.GetAllValues(values);
  EXPECT_EQ(values, (std::vector<GbkText>{"?", "??", "?", "中?文?ī", "1"}));
}

TEST(GbkBoundary, RegexObjectKeepsWhatTheJsonObjectGave) {
  ScriptJson json;
  ASSERT_TRUE(json.Parse(R"(["中\u012a文\u0100\u00c0 \ud83d\ude00 ī"])"));
  const GbkText subject = json.GetArrayItemText(0);
  ASSERT_EQ(subject, "中?文?? ? ī");
  RegexObject re;
  ASSERT_TRUE(re.Create("[?]+|ī|文", subject));
  ASSERT_EQ(re.GetMatchCount(), 5);
  int32_t position = -1;
  EXPECT_EQ(re.GetMatchText(1, &position), "?");
  EXPECT_EQ(position, 2);
  EXPECT_EQ(re.GetMatchText(2), "文");
  EXPECT_EQ(re.GetMatchText(3, &position), "??");
  EXPECT_EQ(position, 5);
  EXPECT_EQ(re.GetMatchText(4), "?");
  EXPECT_EQ(re.GetMatchText(5), "ī");
  EXPECT_EQ(re.Replace("-"), "中--- - -");
}

}  // namespace
