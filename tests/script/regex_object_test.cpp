// RegexObject against the real "VBScript.RegExp" class.
#include "script/regex_object.h"

#include <gtest/gtest.h>

#include "script_test_support.h"

namespace {

// Match numbers start at 1, so the loop includes the count itself. With no matches, or after a
// rejected pattern, the list is empty.
std::vector<GbkText> AllMatches(const RegexObject& re) {
  std::vector<GbkText> texts;
  for (int32_t n = 1; n <= re.GetMatchCount(); ++n) texts.push_back(re.GetMatchText(n));
  return texts;
}

// The pattern has no quantifier, so 22 gives two matches of one digit each, not one match of two.
TEST(RegexObject, DigitsTheWayTheSettingsWindowKeepsThem) {
  RegexObject re;
  EXPECT_TRUE(re.Create("[0-9]", "a1b22c"));
  EXPECT_EQ(re.GetMatchCount(), 3);
  EXPECT_EQ(AllMatches(re), (std::vector<GbkText>{"1", "2", "2"}));
  EXPECT_EQ(re.GetPattern(), "[0-9]");
}

TEST(RegexObject, MatchesUnderEachOption) {
  struct Case {
    GbkText pattern;
    GbkText subject;
    // The flags stand in the order Create takes them, and the rows fill them by position, so a
    // change of order here must be made in every row too.
    bool case_sensitive, multiline, global, quote_marker;
    std::vector<GbkText> matches;
  };
  const Case cases[] = {
      {"[0-9]", "", false, true, true, false, {}},
      {"[0-9]", "abc", false, true, true, false, {}},
      {"A", "a", false, true, true, false, {"a"}},  // case-insensitive unless asked
      {"A", "a", true, true, true, false, {}},
      {"^[a-z]+$", "ab\ncd", false, true, true, false, {"ab", "cd"}},  // ^ and $ at every line
      {"^[a-z]+$", "ab\ncd", false, false, true, false, {}},
      {"[0-9]", "a1b22c", false, true, false, false, {"1"}},  // not global: the first only
      {"a.b", "a\rb a\nb a-b", false, true, true, false, {"a-b"}},  // a dot never takes CR or LF
      {"a.b", "a\rb a\nb a-b", false, false, true, false, {"a-b"}},
      {"#引号(.*?)#引号", "say \"hi\" and \"bye\"", false, true, true, true, {"\"hi\"", "\"bye\""}},
      {"#引号(.*?)#引号", "say \"hi\"", false, true, true, false, {}},
      {"#引号x", "#引号x", false, true, true, false, {"#引号x"}},
      {"[中文]+", "a中文b文", false, true, true, false, {"中文", "文"}},
  };
  for (const auto& c : cases) {
    RegexObject re;
    // Create reports whether the pattern was accepted, not whether it was found: the rows with no
    // matches expect true as well.
    EXPECT_TRUE(re.Create(c.pattern, c.subject, c.case_sensitive, c.multiline, c.global, c.quote_marker))
        << c.pattern;
    EXPECT_EQ(AllMatches(re), c.matches) << c.pattern << " over " << c.subject;
  }
}

// GetPattern returns the pattern as it was run, after the marker has been replaced, and not the
// text that was passed in.
TEST(RegexObject, QuoteMarkerBecomesADoubleQuoteInThePattern) {
  RegexObject re;
  ASSERT_TRUE(re.Create("#引号(.*)#引号", "x \"y\" z", false, true, true, true));
  EXPECT_EQ(re.GetPattern(), "\"(.*)\"");
  EXPECT_EQ(re.GetSubMatchText(1, 1), "y");
}

// An unclosed group makes Create fail, yet each reader can still be called and gives zero or an
// empty text. Replace gives an empty text too, not the unchanged subject.
TEST(RegexObject, RejectedPatternGivesEmptyResults) {
  RegexObject re;
  EXPECT_FALSE(re.Create("(", "a(b"));
  EXPECT_EQ(re.GetMatchCount(), 0);
  EXPECT_EQ(re.GetMatchText(1), "");
  EXPECT_EQ(re.GetSubMatchCount(), 0);
  EXPECT_EQ(re.GetSubMatchText(1, 1), "");
  EXPECT_EQ(re.Replace("X"), "");
  // Starting from 99 shows that the call writes the position even when there is no match; -2 is
  // the value for that.
  int32_t position = 99;
  EXPECT_EQ(re.GetMatchText(1, &position), "");
  EXPECT_EQ(position, -2);
}

// Without any Create the readers answer as they do after a rejected pattern, so callers need not
// check first.
TEST(RegexObject, NothingRunGivesEmptyResults) {
  RegexObject re;
  EXPECT_EQ(re.GetPattern(), "");
  EXPECT_EQ(re.GetMatchCount(), 0);
  EXPECT_EQ(re.GetMatchText(1), "");
  EXPECT_EQ(re.GetSubMatchCount(), 0);
  EXPECT_EQ(re.Replace("X"), "");
}

// The subject has two matches, so 0 and 3 are the nearest numbers outside on either side.
TEST(RegexObject, MatchNumbersOutsideTheCollection) {
  RegexObject re;
  ASSERT_TRUE(re.Create("[0-9]", "a1b2"));
  for (int32_t n : {0, -1, 3, 100}) EXPECT_EQ(re.GetMatchText(n), "") << n;
}

TEST(RegexObject, ReplaceUsesTheStoredSubject) {
  RegexObject re;
  ASSERT_TRUE(re.Create("[0-9]", "a1b2"));
  EXPECT_EQ(re.Replace("X"), "aXbX");
  // Each Replace starts again from the subject given to Create, not from the last result: after
  // aXbX this one still finds the digits, and its default replacement, an empty text, removes
  // them.
  EXPECT_EQ(re.Replace(), "ab");
  EXPECT_EQ(re.GetMatchCount(), 2);  // the matches stay
  // The last argument turns global off, which limits Replace to the first match as well.
  ASSERT_TRUE(re.Create("[0-9]", "a1b2", false, true, false));
  EXPECT_EQ(re.Replace("X"), "aXb2");
  ASSERT_TRUE(re.Create("([a-z])([0-9])", "a1b2"));
  EXPECT_EQ(re.Replace("$2$1"), "1a2b");
}

// The group count comes from the pattern, so it stays 2 although the second match uses one group
// only; with no match at all it is 0. Groups are numbered from 1, and the whole match is not
// reachable as group 0.
TEST(RegexObject, Groups) {
  RegexObject re;
  ASSERT_TRUE(re.Create("(a)(b)?", "ab a"));
  EXPECT_EQ(re.GetSubMatchCount(), 2);
  EXPECT_EQ(re.GetSubMatchText(1, 1), "a");
  EXPECT_EQ(re.GetSubMatchText(1, 2), "b");
  EXPECT_EQ(re.GetSubMatchText(2, 1), "a");
  EXPECT_EQ(re.GetSubMatchText(2, 2), "");  // took no part in the match
  EXPECT_EQ(re.GetSubMatchText(1, 3), "");
  EXPECT_EQ(re.GetSubMatchText(1, 0), "");
  EXPECT_EQ(re.GetSubMatchText(3, 1), "");
  ASSERT_TRUE(re.Create("(a)(b)?", "xyz"));
  EXPECT_EQ(re.GetSubMatchCount(), 0);
}

// Positions are byte offsets from 0 in the GBK text, not character counts. In 中1文2 the first
// character takes bytes 0 and 1, the digit 1 is byte 2, 文 takes bytes 3 and 4, and the digit 2 is
// byte 5.
TEST(RegexObject, BytePositions) {
  struct Case {
    GbkText pattern;
    GbkText subject;
    bool case_sensitive;
    int32_t n;
    int32_t group;  // 0: the whole match
    GbkText text;
    int32_t position;
  };
  const Case cases[] = {
      {"[0-9]", "a1b2", false, 2, 0, "2", 3},
      {"[0-9]", "a1b2", false, 1, 0, "1", 1},
      {"a", "aa", false, 2, 0, "a", 1},  // not the same text one byte earlier
      {"[0-9]", "中1文2", false, 1, 0, "1", 2},
      {"[0-9]", "中1文2", false, 2, 0, "2", 5},
      {"文", "中文文", false, 2, 0, "文", 4},
      {"文", "中文文", false, 1, 0, "文", 2},
      {"a", "a中中中a", false, 2, 0, "a", 7},
      {"b", "\xA1\xA1" "b\xA1\xA1" "b", false, 2, 0, "b", 5},  // ideographic spaces: two bytes, one unit
      {"A", "aA", false, 2, 0, "A", 1},  // found ignoring case, as the expression matches
      {"A", "aA", true, 1, 0, "A", 1},
      {"(a)(b)", "xab", false, 1, 2, "b", 2},
      {"中(文)", "文中文", false, 1, 1, "文", 4},  // searched from the match, not before it
      {"x(a)", "axa", false, 1, 1, "a", 2},
      {"(a)(b)?", "xa", false, 1, 2, "", 1},  // an empty group text is found where its match begins
      {"[0-9]", "a1", false, 2, 0, "", -2},   // no such match
  };
  for (const auto& c : cases) {
    RegexObject re;
    ASSERT_TRUE(re.Create(c.pattern, c.subject, c.case_sensitive));
    int32_t position = 99;
    // Group 0 is this table's own sign for the whole match; GetSubMatchText would give an empty
    // text for it.
    const GbkText text = c.group ? re.GetSubMatchText(c.n, c.group, &position) : re.GetMatchText(c.n, &position);
    EXPECT_EQ(text, c.text) << c.pattern << " over " << c.subject;
    EXPECT_EQ(position, c.position) << c.pattern << " over " << c.subject;
  }
}

// Global patterns that can match empty text, with the matches (position in
// units and text) and replacements of a JavaScript engine (node's, for the
// same pattern with the flags gi, m where multiline): one match at each
// position where one begins, stepping one further past an empty match. The
// class alone fails on these, or never returns from Replace.
TEST(RegexObject, GlobalEmptyMatchesStepAsInJavaScript) {
  struct Case {
    GbkText pattern;
    GbkText subject;
    bool multiline;
    std::vector<std::pair<int32_t, GbkText>> matches;
    GbkText replaced;        // with [$&|$1]
    GbkText replaced_group;  // with [$1]
  };
  const Case cases[] = {
      {"^", "aab", false, {{0, ""}}, "[|$1]aab", "[$1]aab"},
      {"$", "aab", false, {{3, ""}}, "aab[|$1]", "aab[$1]"},
      {"(?=a)", "aab", false, {{0, ""}, {1, ""}}, "[|$1]a[|$1]ab", "[$1]a[$1]ab"},
      {"a*", "aab", false, {{0, "aa"}, {2, ""}, {3, ""}}, "[aa|$1][|$1]b[|$1]", "[$1][$1]b[$1]"},
      {"\\b", "aab", false, {{0, ""}, {3, ""}}, "[|$1]aab[|$1]", "[$1]aab[$1]"},
      {"", "aab", false, {{0, ""}, {1, ""}, {2, ""}, {3, ""}}, "[|$1]a[|$1]a[|$1]b[|$1]", "[$1]a[$1]a[$1]b[$1]"},
      {"^", "a\nb", true, {{0, ""}, {2, ""}}, "[|$1]a\n[|$1]b", "[$1]a\n[$1]b"},
      {"$", "a\nb", true, {{1, ""}, {3, ""}}, "a[|$1]\nb[|$1]", "a[$1]\nb[$1]"},
      {"(a)\\1*", "aaab", false, {{0, "aaa"}}, "[aaa|a]b", "[a]b"},
      {"x*", "", false, {{0, ""}}, "[|$1]", "[$1]"},
      {"(a)|b", "ab", false, {{0, "a"}, {1, "b"}}, "[a|a][b|]", "[a][]"},
      {"a{0,2}", "aab", false, {{0, "aa"}, {2, ""}, {3, ""}}, "[aa|$1][|$1]b[|$1]", "[$1][$1]b[$1]"},
      {"\\x61*", "aab", false, {{0, "aa"}, {2, ""}, {3, ""}}, "[aa|$1][|$1]b[|$1]", "[$1][$1]b[$1]"},
      {"(a|)", "ab", false, {{0, "a"}, {1, ""}, {2, ""}}, "[a|a][|]b[|]", "[a][]b[]"},
      {"[0-9]*", "a12b", false, {{0, ""}, {1, "12"}, {3, ""}, {4, ""}}, "[|$1]a[12|$1][|$1]b[|$1]",
       "[$1]a[$1][$1]b[$1]"},
  };
  for (const auto& c : cases) {
    RegexObject re;
    ASSERT_TRUE(re.Create(c.pattern, c.subject, false, c.multiline)) << c.pattern;
    std::vector<std::pair<int32_t, GbkText>> matches;
    for (int32_t n = 1; n <= re.GetMatchCount(); ++n) {
      int32_t position = -1;
      const GbkText text = re.GetMatchText(n, &position);
      matches.emplace_back(position, text);
    }
    EXPECT_EQ(matches, c.matches) << c.pattern << " over " << c.subject;
    EXPECT_EQ(re.Replace("[$&|$1]"), c.replaced) << c.pattern << " over " << c.subject;
    EXPECT_EQ(re.Replace("[$1]"), c.replaced_group) << c.pattern << " over " << c.subject;
    EXPECT_EQ(re.GetPattern(), c.pattern);
  }
}

// The replacement read as a JavaScript engine reads it.
TEST(RegexObject, ReplacementPatterns) {
  RegexObject re;
  ASSERT_TRUE(re.Create("(b)(c)?", "abcdb"));
  EXPECT_EQ(re.Replace("<$$|$&|$`|$'|$2|$3|$02|$10|$>"), "a<$|bc|a|db|c|$3|c|b0|$>d<$|b|abcd|||$3||b0|$>");
  ASSERT_TRUE(re.Create("(b)(c)?", "abcdb", false, true, false));
  EXPECT_EQ(re.Replace("[$1]"), "a[b]db");
}

// A long subject of empty matches: every call returns, one match a position.
TEST(RegexObject, ManyEmptyMatchesEndQuickly) {
  RegexObject re;
  const GbkText subject(20000, 'b');
  ASSERT_TRUE(re.Create("a*", subject));
  EXPECT_EQ(re.GetMatchCount(), 20001);
  EXPECT_EQ(re.Replace("-").size(), 40001u);
}

// Long matches and many groups over a long subject: every match and group
// comes back right, and the run ends well within a test's time, without
// trying the pattern again at each position or once more per match.
TEST(RegexObject, LongSubjectsMatchAndReplaceInOnePass) {
  RegexObject re;
  const GbkText run(200000, 'a');
  ASSERT_TRUE(re.Create("a+", run + " b " + "aa"));
  ASSERT_EQ(re.GetMatchCount(), 2);
  int32_t position = -1;
  EXPECT_EQ(re.GetMatchText(1, &position), run);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(re.GetMatchText(2, &position), "aa");
  EXPECT_EQ(position, 200003);
  EXPECT_EQ(re.Replace("<$&>"), "<" + run + "> b <aa>");

  GbkText digits, swapped;
  for (int i = 0; i < 20000; ++i) {
    const char a = static_cast<char>('0' + i % 10), b = static_cast<char>('0' + i / 10 % 10);
    digits += {a, b};
    swapped += {b, a};
  }
  ASSERT_TRUE(re.Create("(\\d)(\\d)", digits));
  ASSERT_EQ(re.GetMatchCount(), 20000);
  EXPECT_EQ(re.Replace("$2$1"), swapped);
  EXPECT_EQ(re.GetSubMatchText(19999, 1, &position), "8");
  EXPECT_EQ(position, 39996);
  EXPECT_EQ(re.GetSubMatchText(19999, 2, &position), "9");
  EXPECT_EQ(position, 39997);
}

TEST(RegexObject, CreateAgainReplacesTheRun) {
  RegexObject re;
  ASSERT_TRUE(re.Create("[0-9]", "123"));
  ASSERT_TRUE(re.Create("[a-z]", "ab"));
  EXPECT_EQ(AllMatches(re), (std::vector<GbkText>{"a", "b"}));
  // A failed Create also discards the earlier run, so the matches of the previous pattern cannot
  // be mistaken for its result.
  EXPECT_FALSE(re.Create(")", "ab"));
  EXPECT_EQ(re.GetMatchCount(), 0);
}

// The work runs on a thread of its own, so COM use elsewhere in the test program does not affect
// the check at its end.
TEST(RegexObject, CopiesShareTheRunAndComPairsUp) {
  bool balanced = false;
  std::vector<GbkText> from_copy;
  test::RunOnNewThread([&] {
    {
      auto* re = new RegexObject;
      re->Create("[0-9]", "a1b2");
      RegexObject copy(*re);
      // The original is deleted before the copy is read, so the copy must keep the matches, the
      // expression and the subject alive by itself.
      delete re;
      from_copy = AllMatches(copy);
      from_copy.push_back(copy.Replace("X"));
    }
    // The inner block has ended by now and the copy is destroyed; checked any earlier, COM could
    // still be held by a live object.
    balanced = test::ComIsUninitialised();
  });
  EXPECT_EQ(from_copy, (std::vector<GbkText>{"1", "2", "aXbX"}));
  EXPECT_TRUE(balanced);
}

}  // namespace
