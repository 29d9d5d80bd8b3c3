// The helper script's JSON reading and writing, run in the real script
// control (its legacy dialect has no JSON of its own).
#include <gtest/gtest.h>

#include "script_test_support.h"

namespace {

using test::EvalInEngine;

TEST(HelperScript, LoadsIntoTheLegacyDialect) {
  ScriptJson json;
  // Three undefined results show that the control runs the old dialect, so the JSON functions
  // found by the next check come from the helper script.
  EXPECT_EQ(EvalInEngine(json, "typeof [].forEach + typeof ''.trim + typeof Object.keys"),
            "undefinedundefinedundefined");
  EXPECT_EQ(EvalInEngine(json, "typeof JSON.parse + typeof JSON.stringify + typeof get__nodeValue + "
                               "typeof get__count + typeof get__name_All + typeof get__extend"),
            "functionfunctionfunctionfunctionfunctionfunction");
  // Three facts are joined into one text: str_Code is a string, its first character has the code
  // 9216 (0x2400), and str_reg has its global flag set.
  EXPECT_EQ(EvalInEngine(json, "typeof str_Code + str_Code.charCodeAt(0) + str_reg.global"), "string9216true");
}

// One round trip: text goes into Parse, and written is the exact text ToJson must give back.
struct RoundTrip {
  GbkText text;
  GbkText written;
};

TEST(HelperScript, ParseThenStringifyGivesTheCompactText) {
  const RoundTrip cases[] = {
      {R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})", R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})"},
      {" \t\r\n{ \"a\" : [ 1 , 2 ] , \"b\" : { } }\n ", R"({"a":[1,2],"b":{}})"},
      {R"({"b":1,"a":2,"10003":3,"10001":4})", R"({"b":1,"a":2,"10003":3,"10001":4})"},
      {R"({"a":1,"a":2})", R"({"a":2})"},
      {R"([0,-0,1.5,-2e3,1E2,0.25,123456789,1.5e1,2.5E-1])", R"([0,0,1.5,-2000,100,0.25,123456789,15,0.25])"},
      {R"(["\u0041\/\"\\\b\f\n\r\t"])", R"(["A/\"\\\b\f\n\r\t"])"},
      {R"(["\u0001\u001F\u007f\u00AD\u2028\u2029\ufeff\uFFFF"])", R"(["\u0001\u001f\u007f\u00ad\u2028\u2029\ufeff\uffff"])"},
      {R"({"名称":"正在执行缓存登录","\u4e2d":"\u6587"})", R"({"名称":"正在执行缓存登录","中":"文"})"},
      {R"("text")", R"("text")"},
      {"[[[[[]]]]]", "[[[[[]]]]]"},
      {"true", "true"},
  };
  for (const auto& c : cases) {
    ScriptJson json;
    // A refused text ends the whole test here, because there would be no parsed value to write; a
    // wrong output below only marks its own row.
    ASSERT_TRUE(json.Parse(c.text)) << c.text;
    EXPECT_EQ(json.ToJson(), c.written) << c.text;
  }
}

// Some rows, such as (1), [1]+[2] and 'a', are valid script and would pass if the text were merely
// evaluated; they hold Parse to the JSON grammar. The rows with a zero byte give their length
// explicitly, since a plain literal would end at that byte, and [1] alone is valid JSON.
TEST(HelperScript, ParseRefusesWhatJsonRefuses) {
  const GbkText cases[] = {
      "", " ", "{", "}", "[", "]", "[1,]", "[,1]", "[1,,2]", R"({"a":1,})", "{,}", "{a:1}", "{'a':1}",
      R"({"a" 1})", R"({"a":})", R"({"a"})", R"({1:2})", "[01]", "[1.]", "[.5]", "[+1]", "[-]", "[1e]",
      "[1e+]", "[0x10]", "[NaN]", "[Infinity]", "undefined", "nul", "truex", "True", "[1]x", "[1][2]", "1 2",
      "\"abc", "\"a\tb\"", "\"a\nb\"", R"("\x41")", R"("\u12")", R"("\u12G4")", R"("\a")", R"("\')",
      "'a'", "//c\n1", "/*c*/1", "[1]\xA1\xA1", "\xEF\xBB\xBF[1]", "[1]\v", "\f[1]",
      GbkText("[1]\0", 4), GbkText("\0", 1), "(1)", "[1]+[2]", "-",
  };
  for (const auto& text : cases) {
    ScriptJson json;
    ScriptError error;
    EXPECT_FALSE(json.Parse(text, &error)) << text;
    EXPECT_EQ(error.Description, "JSON.parse") << text;
  }
}

// The limit counts open brackets: 512 is the deepest nesting accepted and 513 is refused, although
// both texts are balanced.
TEST(HelperScript, ParseRefusesNestingDeeperThanItsLimit) {
  ScriptJson json;
  EXPECT_TRUE(json.Parse(GbkText(512, '[') + GbkText(512, ']')));
  EXPECT_FALSE(json.Parse(GbkText(513, '[') + GbkText(513, ']')));
  // Far deeper nesting would overflow the engine's stack when released.
  EXPECT_FALSE(json.Parse(GbkText(100000, '[') + GbkText(100000, ']')));
  // A second brace where a member name must stand is bad grammar already, so this text is refused
  // whatever the depth limit is.
  EXPECT_FALSE(json.Parse(GbkText(100000, '{')));
}

// No time is measured. Reading the rest again from each of 200000 starts would take about
// 20,000,000,000 steps, so a lost linear scan shows as a test that hardly ends, not as a failed
// check.
TEST(HelperScript, ParseStaysLinearOnLongBadTexts) {
  ScriptJson json;
  // Whitespace runs and unterminated strings are read once, not re-scanned.
  EXPECT_FALSE(json.Parse(GbkText(200000, ' ') + "x"));
  EXPECT_FALSE(json.Parse("\"" + GbkText(200000, 'a')));
  // The quotes pair up into empty strings, so the third one, standing where a comma or a closing
  // bracket must be, makes the text invalid.
  EXPECT_FALSE(json.Parse("[" + GbkText(200000, '"')));
}

// Many codes sit on both sides of a range's end, so a range that is off by one fails: 0x5FF is
// raw, 0x600 and 0x604 are escaped, and 0x605 is raw again.
TEST(HelperScript, StringifyEscapesTheListedCharactersOnly) {
  // Code, then its JSON text, or "raw" when it is written unescaped.
  const std::pair<int, GbkText> cases[] = {
      {0x00, R"("\u0000")"}, {0x08, R"("\b")"}, {0x09, R"("\t")"}, {0x0A, R"("\n")"}, {0x0C, R"("\f")"},
      {0x0D, R"("\r")"}, {0x0B, R"("\u000b")"}, {0x1F, R"("\u001f")"}, {0x22, R"("\"")"}, {0x5C, R"("\\")"},
      {0x2F, "raw"}, {0x7E, "raw"}, {0x7F, R"("\u007f")"}, {0x9F, R"("\u009f")"}, {0xA0, "raw"},
      {0xAD, R"("\u00ad")"}, {0x5FF, "raw"}, {0x600, R"("\u0600")"}, {0x604, R"("\u0604")"}, {0x605, "raw"},
      {0x70F, R"("\u070f")"}, {0x17B4, R"("\u17b4")"}, {0x17B5, R"("\u17b5")"}, {0x17B6, "raw"},
      {0x200B, "raw"}, {0x200C, R"("\u200c")"}, {0x200F, R"("\u200f")"}, {0x2010, "raw"},
      {0x2027, "raw"}, {0x2028, R"("\u2028")"}, {0x2029, R"("\u2029")"}, {0x202F, R"("\u202f")"},
      {0x2030, "raw"}, {0x205F, "raw"}, {0x2060, R"("\u2060")"}, {0x206F, R"("\u206f")"}, {0x2070, "raw"},
      {0xFEFF, R"("\ufeff")"}, {0xFFEF, "raw"}, {0xFFF0, R"("\ufff0")"}, {0xFFFF, R"("\uffff")"},
      {0x4E2D, "raw"},
  };
  ScriptJson json;
  for (const auto& [code, written] : cases) {
    const std::string c = std::to_string(code);
    // An unescaped character gives a text of three units: quote, character, quote. The comparison
    // is made inside the engine so that the answer is plain ASCII either way; a raw character that
    // code page 936 cannot hold would otherwise come out as a question mark.
    EXPECT_EQ(EvalInEngine(json, "(function () { var s = JSON.stringify(String.fromCharCode(" + c +
                                     ")); return s.length === 3 && s.charCodeAt(1) === " + c +
                                     " ? 'raw' : s; })()"),
              written)
        << code;
  }
}

// A list given as replacer sets the members and their order at each level: ['c', 'a', 'c'] writes
// c once, then a, and drops d inside c. A function replacer sees containers too and must return
// them unchanged for their contents to be reached. A reviver that returns undefined removes the
// member. Indents stop at 10 spaces, and dates are written to the whole second.
TEST(HelperScript, StringifyFollowsTheStandard) {
  // Statements pass through two or three readers, each taking its share of backslashes: four
  // before u00e9 here are two in the script and one in the text JSON.parse gets, which gives 0xE9,
  // or 233. Adding 1 to the parsed 1.5e1 shows that it is a number: a text would give a longer
  // text, not 16.
  const std::pair<GbkText, GbkText> cases[] = {
      {"JSON.stringify({a: 1, f: function () {}, u: undefined, d: Math.sqrt})", R"({"a":1})"},
      {"JSON.stringify([undefined, function () {}, NaN, Infinity, -Infinity])", "[null,null,null,null,null]"},
      {"JSON.stringify(undefined) === undefined", "true"},
      {"JSON.stringify(NaN)", "null"},
      {"JSON.stringify(new Date(Date.UTC(2020, 6, 20, 12, 0, 5, 123)))", R"("2020-07-20T12:00:05Z")"},
      {"JSON.stringify([new Date(NaN)])", "[null]"},
      {"JSON.stringify([new String('s'), new Number(3), new Boolean(false)])", R"(["s",3,false])"},
      {"(function () { function F() { this.own = 1; } F.prototype.inherited = 2; "
       "return JSON.stringify(new F()); })()",
       R"({"own":1})"},
      {"JSON.stringify({a: [1, {b: 2}]}, function (k, v) { return typeof v === 'number' ? v * 10 : v; })",
       R"({"a":[10,{"b":20}]})"},
      {"JSON.stringify({a: 1, b: 2, c: {a: 3, d: 4}}, ['c', 'a', 'c'])", R"({"c":{"a":3},"a":1})"},
      {"JSON.stringify({a: [1, 2]}, null, 2)", "{\n  \"a\": [\n    1,\n    2\n  ]\n}"},
      {"JSON.stringify({a: {}}, null, '\\t')", "{\n\t\"a\": {}\n}"},
      {"JSON.stringify([1], null, 20) === JSON.stringify([1], null, 10)", "true"},
      {"JSON.stringify({toJSON: function (key) { return 'key:' + key; }})", R"("key:")"},
      {"(function () { var a = {}; a.self = a; try { JSON.stringify(a); return 'written'; } "
       "catch (e) { return e instanceof TypeError; } })()",
       "true"},
      {"JSON.stringify(/x/)", "{}"},
      {"({a: [1, 'x']}).toJSONString()", R"({"a":[1,"x"]})"},
      {"'{\"a\":[1]}'.parseJSON().a[0]", "1"},
      {"JSON.stringify(JSON.parse('{\"a\":1,\"b\":[2,3],\"c\":4}', "
       "function (k, v) { return k === 'c' ? undefined : (typeof v === 'number' ? v + 1 : v); }))",
       R"({"a":2,"b":[3,4]})"},
      {"JSON.parse(' 1.5e1 ') + 1", "16"},
      {"JSON.parse('[-2.5E-1]')[0] * 4", "-1"},
      {"JSON.parse('\"\\\\u00e9\"').charCodeAt(0)", "233"},
  };
  ScriptJson json;
  for (const auto& [statement, result] : cases) EXPECT_EQ(EvalInEngine(json, statement), result) << statement;
}

// With false, get__nodeValue gives only the top level's 1 and x; with true it also enters c and e,
// and the null is left out both times. get__extend overwrites plain values, merges objects member
// by member and appends arrays, so l becomes [1,2,3].
TEST(HelperScript, HelperFunctions) {
  const std::pair<GbkText, GbkText> cases[] = {
      {"get__count([1, 2, 3]) + ',' + get__count({length: 3}) + ',' + get__count(null) + ',' + get__count('ab')",
       "3,0,0,0"},
      {"get__name_All({b: 1, a: 2, f: function () {}, n: null}).split('\\r\\n').join(',')", "b,a,n"},
      {"get__name_All([1, 2]) + '|' + get__name_All('x') + '|' + get__name_All(null)", "||"},
      {"(str_all = [], get__nodeValue({a: 1, b: 'x', c: {d: true}, e: [2, 'y'], f: null, g: function () {}}, "
       "false)).join(',')",
       "1,x"},
      {"(str_all = [], get__nodeValue({a: 1, b: 'x', c: {d: true}, e: [2, 'y'], f: null}, true)).join(',')",
       "1,x,true,2,y"},
      {"JSON.stringify(get__extend({a: 1, b: {c: 2}, s: 's', t: true, n: null, l: [1]}, "
       "{a: 5, b: {d: 3}, s: 'S', t: false, n: {x: 1}, l: [2, 3], z: 9}))",
       R"({"a":5,"b":{"c":2,"d":3},"s":"S","t":false,"n":{"x":1},"l":[1,2,3],"z":9})"},
      {"JSON.stringify(get__extend([1], [2, 3]))", "[1,2,3]"},
      {"JSON.stringify(get__extend({a: 1}, null))", R"({"a":1})"},
  };
  // One ScriptJson serves all the rows, so the get__nodeValue rows first set the global str_all to
  // an empty array, which keeps one row's values out of the next.
  ScriptJson json;
  for (const auto& [statement, result] : cases) EXPECT_EQ(EvalInEngine(json, statement), result) << statement;
}

}  // namespace
