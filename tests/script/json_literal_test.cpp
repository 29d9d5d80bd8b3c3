// The JSON grammar check that Parse runs before the engine sees a text, and
// the rewrites that let the engine's literal reader take what passed.
#include "script/json_literal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool IsJson(std::wstring text) { return MakeEngineLiteral(text); }

TEST(MakeEngineLiteral, AcceptsTheJsonGrammar) {
  const std::wstring cases[] = {
      L"{}", L"[]", L"0", L"-0", L"1", L"-12", L"1.5", L"-0.25", L"1e5", L"1E+5", L"2.5e-3", L"1e400", L"-1e-400",
      L"123456789012345678901234567890", L"true", L"false", L"null", L"\"\"", L"\"text\"",
      L"\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t\"", L"\"\\u0041\\u00e9\\uFFFF\\uD83D\\uDE00\"",
      L"\"\\ud800\"",  // a lone surrogate escape: the grammar allows it
      L"\"\x4E2D\x6587\"", L"\"\x2603 \xFEFF \x7F \x85\"", L"{\"a\":1,\"a\":2}", L"{\"\":[]}",
      L" \t\r\n{ \"a\" : [ 1 , { } , [ ] , \"x\" ] , \"b\" : null } \n", L"[[[[[]]]]]",
      L"{\"__proto__\":{\"x\":1},\"toString\":2}",
  };
  for (const auto& text : cases) EXPECT_TRUE(IsJson(text)) << &text - cases;
}

TEST(MakeEngineLiteral, RefusesEverythingElse) {
  const std::wstring cases[] = {
      L"", L" ", L"{", L"}", L"[", L"]", L"[1,]", L"[,1]", L"[1,,2]", L"{\"a\":1,}", L"{,}", L"{a:1}",
      L"{'a':1}", L"{\"a\" 1}", L"{\"a\":}", L"{\"a\"}", L"{1:2}", L"[01]", L"[-01]", L"[1.]", L"[.5]",
      L"[+1]", L"[-]", L"[1e]", L"[1e+]", L"[0x10]", L"[NaN]", L"[Infinity]", L"undefined", L"nul", L"truex",
      L"True", L"[1]x", L"[1][2]", L"1 2", L"[true1]", L"\"abc", L"\"a\tb\"", L"\"a\nb\"", L"\"\\x41\"",
      L"\"\\u12\"", L"\"\\u12G4\"", L"\"\\a\"", L"\"\\'\"", L"\"\\", L"'a'", L"//c\n1", L"/*c*/1", L"1//c",
      L"[1]\x3000", L"\xFEFF[1]", L"[1]\v", L"\f[1]", L"[\xA0 1]", L"[1\x2028]", std::wstring(L"[1]\0", 4),
      std::wstring(L"\"a\0b\"", 5), L"(1)", L"[1]+[2]", L"-", L"function () {}", L"{\"a\":function(){}}",
      L"[1,2", L"{\"a\":[1,{\"b\":2}]", L"{\"a\":1}}", L"[1]]",
  };
  for (const auto& text : cases) {
    std::wstring copy = text;
    EXPECT_FALSE(MakeEngineLiteral(copy)) << &text - cases;
    EXPECT_EQ(copy, text);  // left as it was
  }
}

TEST(MakeEngineLiteral, NestsAtMost512Deep) {
  EXPECT_TRUE(IsJson(std::wstring(512, L'[') + std::wstring(512, L']')));
  EXPECT_FALSE(IsJson(std::wstring(513, L'[') + std::wstring(513, L']')));
  std::wstring objects;
  for (int i = 0; i < 512; ++i) objects += L"{\"a\":";
  EXPECT_FALSE(IsJson(objects + L"[]" + std::wstring(512, L'}')));  // the array is level 513
  EXPECT_TRUE(IsJson(objects + L"1" + std::wstring(512, L'}')));
  // Empty containers count too, and closed ones free their level.
  EXPECT_FALSE(IsJson(std::wstring(512, L'[') + L"{}" + std::wstring(512, L']')));
  EXPECT_TRUE(IsJson(L"[" + std::wstring(511, L'[') + std::wstring(511, L']') + L"," + std::wstring(511, L'[') +
                     std::wstring(511, L']') + L"]"));
}

TEST(MakeEngineLiteral, HostileTextsEndQuickly) {
  // No recursion and no re-reading: each is refused in one pass.
  EXPECT_FALSE(IsJson(std::wstring(1000000, L'[')));
  EXPECT_FALSE(IsJson(std::wstring(1000000, L'{')));
  EXPECT_FALSE(IsJson(std::wstring(1000000, L' ') + L"x"));
  EXPECT_FALSE(IsJson(L"\"" + std::wstring(1000000, L'a')));
  EXPECT_FALSE(IsJson(L"[" + std::wstring(1000000, L'"')));
  std::wstring long_list = L"[";
  for (int i = 0; i < 200000; ++i) long_list += L"1,";
  EXPECT_FALSE(IsJson(long_list + L"]"));
  long_list.back() = L']';
  EXPECT_TRUE(IsJson(long_list));
}

TEST(MakeEngineLiteral, RewritesWhatTheEngineWouldReadOtherwise) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      // A zero with an exponent or a fraction is a zero.
      {L"0e5", L"0"},
      {L"[0E+12,-0e-3,0.0e5,10e1,0]", L"[0,-0,0,100,0]"},
      {L"{\"0e1\":0e1}", L"{\"0e1\":0}"},
      // The legacy dialect ends a string literal at a raw line or paragraph separator.
      {L"\"a\x2028" L"b\x2029\"", L"\"a\\u2028b\\u2029\""},
      {L"{\"\x2028\":\"\\u2028\"}", L"{\"\\u2028\":\"\\u2028\"}"},
      // Everything else stays.
      {L" [15 , -9007199254740992, \"\\n\x4E2D\"] ", L" [15 , -9007199254740992, \"\\n\x4E2D\"] "},
  };
  for (const auto& [text, literal] : cases) {
    std::wstring copy = text;
    ASSERT_TRUE(MakeEngineLiteral(copy)) << literal;
    EXPECT_EQ(copy, literal);
  }
}

}  // namespace

namespace {

// Every number but a plain integer up to 2^53 is handed over as its
// correctly rounded value, in a form that IEEE arithmetic makes exact.
TEST(MakeEngineLiteral, HandsOverNumbersAsExactExpressions) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"[1e2147483700,-1e3000000000,1e-3000000000,-1e-2147483648]", L"[1e400,-1e400,0,-0]"},
      {L"[0.0e400,-0.0e-309,0.0e308,0.0e-308]", L"[0,-0,0,0]"},
      {L"[1.5,-0.25,1.5e1,1e22,9007199254740993,12345678901234567]",
       L"[(3/2),(-1/4),15,(2384185791015625*4194304),9007199254740992,(1543209862654321*8)]"},
      {L"[0.1,1e23,1e-307]", L"[(3602879701896397*4096*str_pow[19]),(2980232238769531*33554432),"
                             L"(5060056332682765*4*str_pow[0])]"},
      {L"[123456789012345678,1.7976931348623158e308,1.8e308]",
       L"[(7716049313271605*16),(9007199254740991*2147483648*str_pow[38]),1e400]"},
      {L"[" + std::wstring(400, L'1') + L"e-300]", L"[(4575606746193803*67108864*str_pow[25])]"},
      {L"[1" + std::wstring(330, L'0') + L"e-330]", L"[1]"},
      {L"[5e-324,-2.2250738585072014e-308]", L"[(1*str_pow[0]),(-1*4503599627370496*str_pow[0])]"},
  };
  for (const auto& [text, literal] : cases) {
    std::wstring copy = text;
    ASSERT_TRUE(MakeEngineLiteral(copy)) << literal;
    EXPECT_EQ(copy, literal);
  }
}

}  // namespace
