// What a settings text means: numbers written plainly or not, the encoding of
// the file's bytes, and the short excerpt the settings line quotes.
#include <gtest/gtest.h>

#include <string>

#include "relogin/settings_text.h"

namespace {

TEST(SettingsText, NumbersArePlainOrNamedForWhatIsWrong) {
  const struct {
    std::string text;
    NumberText kind;
  } cases[] = {
      {"", NumberText::kEmpty},          {"  ", NumberText::kEmpty},        {"0", NumberText::kPlain},
      {"-5", NumberText::kPlain},        {"+12", NumberText::kPlain},        {" 7\t", NumberText::kPlain},
      {std::string(10000, '9'), NumberText::kPlain},
      {"3x", NumberText::kTrailing},     {"30s", NumberText::kTrailing},    {"2.5", NumberText::kTrailing},
      {"1 2", NumberText::kTrailing},    {"３", NumberText::kFullWidth},     {"1０", NumberText::kFullWidth},
      {"abc", NumberText::kNoDigits},    {"-", NumberText::kNoDigits},       {"--1", NumberText::kNoDigits},
      {"x3", NumberText::kNoDigits},     {"三", NumberText::kNoDigits},
      // A3 B0 is ０ only where a character begins: here B0 is a trail byte.
      {"\xA3\xA3\xB0", NumberText::kNoDigits},
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyNumber(c.text), c.kind) << c.text.substr(0, 12);
  EXPECT_EQ(NumberProblem(NumberText::kPlain), "");
  EXPECT_EQ(NumberProblem(NumberText::kTrailing), "数字后有多余字符");
}

TEST(SettingsText, FileEncodings) {
  const struct {
    std::string bytes;
    FileEncoding encoding;
  } cases[] = {
      {"", FileEncoding::kGbk},
      {"[延迟配置]\r\n启动延迟=60\r\n", FileEncoding::kGbk},
      {"[\xE5\xBB\xB6\xE8\xBF\x9F\xE9\x85\x8D\xE7\xBD\xAE]", FileEncoding::kUtf8},  // 延迟配置 in UTF-8
      {"\xEF\xBB\xBF[a]", FileEncoding::kUtf8},                                      // the mark alone
      {"\xE5\xBB", FileEncoding::kUtf8},         // the first bytes of a UTF-8 character
      {std::string("\xFF\xFE[\0a\0]\0", 8), FileEncoding::kGbk},  // UTF-16 with its mark: the profile functions read it
      {"a\x80", FileEncoding::kNotGbk},
      {"a\xFFz", FileEncoding::kNotGbk},
      {"\x81\x20", FileEncoding::kNotGbk},  // a lead byte without its trail byte
      {"a\x81", FileEncoding::kGbk},        // ... cut off at the end of what was read
  };
  for (const auto& c : cases) EXPECT_EQ(ClassifyFileEncoding(c.bytes), c.encoding) << c.bytes;
}

TEST(SettingsText, ExcerptsEndAtAWholeCharacter) {
  EXPECT_EQ(Excerpt("abc"), "abc");
  EXPECT_EQ(Excerpt(std::string(16, 'a')), std::string(16, 'a'));
  EXPECT_EQ(Excerpt(std::string(17, 'a')), std::string(16, 'a') + "…");
  EXPECT_EQ(Excerpt("a東東東東東東東東"), "a東東東東東東東…");  // 15 bytes: the next 東 would pass 16
}

}  // namespace
