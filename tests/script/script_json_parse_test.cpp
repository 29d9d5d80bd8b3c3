// Parse, which checks the grammar in C++ and lets the engine build the root,
// against the helper script's own JSON reader (the reader that built the
// root before, kept for the writing operations): over many generated texts
// and hostile ones, both give the same root or both refuse. And the largest
// account lists.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "script_test_support.h"

namespace {

using test::EvalInEngine;

// Reads ref_text with the helper's JSON.parse into ref_value, and compares
// two values member by member: the same kind, the same own members in the
// same order, equal texts, numbers, logical values and nulls. Zeros compare
// equal whatever their sign: "-0" reads as -0 now, as JSON has it, where the
// helper's reader (through the engine's parseFloat) gave 0; no text the
// object hands out tells them apart. And numbers compare equal within the
// engine's own reading precision, some units in the last place: Parse hands
// a mantissa longer than a double holds over correctly rounded, where the
// helper's reader keeps the engine's rounding of every digit.
const char kReference[] = R"js(
var ref_text = null, ref_value = null;
function ref_read() {
  try { ref_value = JSON.parse(ref_text); return true; } catch (e) { return false; }
}
function ref_names(o) {
  var names = [], k;
  for (k in o) if (Object.prototype.hasOwnProperty.call(o, k)) names.push(k);
  return names;
}
function ref_same(a, b) {
  var kind, na, nb, i;
  if (typeof a === 'number' && typeof b === 'number') return a === b || Math.abs(a - b) <= Math.abs(b) * 1e-15;
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return a === b;
  kind = Object.prototype.toString.call(a);
  if (kind !== Object.prototype.toString.call(b)) return false;
  if (kind === '[object Array]') {
    if (a.length !== b.length) return false;
    for (i = 0; i < a.length; i++) if (!ref_same(a[i], b[i])) return false;
    return true;
  }
  na = ref_names(a);
  nb = ref_names(b);
  if (na.length !== nb.length) return false;
  for (i = 0; i < na.length; i++) if (na[i] !== nb[i] || !ref_same(a[na[i]], b[na[i]])) return false;
  return true;
}
)js";

struct Outcome {
  bool refused;  // with the engine's error report
  bool parsed;   // Parse's result: a root other than null
};

// Parses `text` with Parse and with the helper's reader; expects the same
// refusal, or the same root. Returns Parse's outcome.
Outcome ExpectSameAsHelperReader(const GbkText& text, const std::string& label) {
  ScriptJson json;
  ScriptError error;
  const Outcome outcome{false, json.Parse(text, &error)};
  const bool refused = error.Number != 0;
  EXPECT_TRUE(test::RunInEngine(json, kReference)) << label;
  EXPECT_TRUE(test::SetGlobalText(json, L"ref_text", text)) << label;
  const bool read = EvalInEngine(json, "ref_read()") == "true";
  EXPECT_EQ(refused, !read) << label << ": " << text.substr(0, 200);
  if (refused) {
    EXPECT_EQ(error.Description, "JSON.parse") << label;
  }
  EXPECT_EQ(EvalInEngine(json, "ref_same(da, ref_value)"), "true") << label << ": " << text.substr(0, 200);
  EXPECT_EQ(outcome.parsed, read && EvalInEngine(json, "ref_value != null") == "true") << label;
  return {refused, outcome.parsed};
}

// Random JSON texts: nesting, every escape, surrogate pairs and lone ones,
// GBK characters and characters beyond GBK (as escapes: a GBK text cannot
// hold them raw), numbers of every form and size, duplicate and tricky
// member names, empty containers and whitespace between all tokens.
class JsonTexts {
 public:
  explicit JsonTexts(uint32_t seed) : random_(seed) {}

  GbkText Text() { return Space() + Value(0) + Space(); }

  // A text broken at one place: most are not JSON, some still are.
  GbkText Mutated() {
    GbkText text = Text();
    const size_t at = Below(text.size() + 1);
    static const char kInserted[] = ",:[]{}\"\\0-e.+ \tx\x01/'";
    switch (Below(4)) {
      case 0:
        return text.substr(0, at);
      case 1:
        if (at < text.size()) text.erase(at, 1);
        return text;
      case 2:
        return text.insert(at, 1, kInserted[Below(sizeof kInserted - 1)]);
      default:
        if (at < text.size()) text[at] = kInserted[Below(sizeof kInserted - 1)];
        return text;
    }
  }

 private:
  size_t Below(size_t n) { return n ? random_() % n : 0; }
  bool OneIn(size_t n) { return Below(n) == 0; }

  GbkText Space() {
    static const char kSpace[] = " \t\r\n";
    GbkText space;
    if (OneIn(2)) {
      for (size_t n = 1 + Below(3); n > 0; --n) space += kSpace[Below(4)];
    }
    return space;
  }

  GbkText Value(int depth) {
    switch (Below(depth < 5 ? 8 : 5)) {
      case 0:
        return Number();
      case 1:
        return String();
      case 2:
        return OneIn(2) ? "true" : (OneIn(2) ? "false" : "null");
      case 3:
        return Number();
      case 4:
        return String();
      case 5:
      case 6: {
        GbkText object = "{" + Space();
        for (size_t n = Below(5), i = 0; i < n; ++i) {
          if (i) object += "," + Space();
          object += Name() + Space() + ":" + Space() + Value(depth + 1) + Space();
        }
        return object + "}";
      }
      default: {
        GbkText array = "[" + Space();
        for (size_t n = Below(5), i = 0; i < n; ++i) {
          if (i) array += "," + Space();
          array += Value(depth + 1) + Space();
        }
        return array + "]";
      }
    }
  }

  GbkText Digits(size_t n, bool leading_non_zero) {
    GbkText digits;
    for (size_t i = 0; i < n; ++i) {
      digits += static_cast<char>('0' + (i == 0 && leading_non_zero ? 1 + Below(9) : Below(10)));
    }
    return digits;
  }

  GbkText Number() {
    GbkText number = OneIn(3) ? "-" : "";
    number += OneIn(4) ? "0" : Digits(1 + Below(OneIn(8) ? 400 : 18), true);
    if (OneIn(2)) number += "." + Digits(1 + Below(OneIn(8) ? 400 : 18), false);
    if (OneIn(2)) {
      number += OneIn(2) ? "e" : "E";
      if (OneIn(2)) number += OneIn(2) ? "+" : "-";
      number += std::to_string(Below(OneIn(4) ? 500 : 30));
    }
    return number;
  }

  GbkText Hex4(unsigned code) {
    static const char kHex[] = "0123456789abcdefABCDEF";
    GbkText hex;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (code >> shift) & 0xF;
      hex += digit >= 10 && OneIn(2) ? kHex[digit + 6] : kHex[digit];
    }
    return hex;
  }

  GbkText String() {
    static const char* const kPieces[] = {
        "a", "Z", "0", " ", "~", "'", "/", "<", "\x7F", "中", "文", "附加信息", "，", "\xA1\xA1", "\xA8\xA6", "\x80",
        "\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t",
    };
    GbkText text = "\"";
    for (size_t n = Below(OneIn(10) ? 60 : 8); n > 0; --n) {
      switch (Below(6)) {
        case 0: {
          // Any code unit as an escape: controls, GBK and non-GBK letters,
          // the separators, the marker, surrogates in pairs and alone.
          static const unsigned kCodes[] = {0x0, 0x1F, 0x22, 0x5C, 0x7F, 0xAD, 0xE9, 0x2028, 0x2029, 0x2400,
                                            0x2603, 0x4E2D, 0xFEFF, 0xFFFF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF};
          const unsigned code = OneIn(3) ? static_cast<unsigned>(Below(0x10000)) : kCodes[Below(std::size(kCodes))];
          text += "\\u" + Hex4(code);
          break;
        }
        case 1:
          text += "\\u" + Hex4(0xD800 + static_cast<unsigned>(Below(0x400))) + "\\u" +
                  Hex4(0xDC00 + static_cast<unsigned>(Below(0x400)));
          break;
        default:
          text += kPieces[Below(std::size(kPieces))];
      }
    }
    return text + "\"";
  }

  GbkText Name() {
    static const char* const kNames[] = {
        "\"a\"", "\"a\"", "\"b\"", "\"\"", "\"10003\"", "\"10001\"", "\"1\"", "\"01\"", "\"1e3\"", "\"-1\"",
        "\"__proto__\"", "\"toString\"", "\"valueOf\"", "\"constructor\"", "\"hasOwnProperty\"",
        "\"toJSONString\"", "\"parseJSON\"", "\"length\"", "\"附加信息\"", "\"da\"", "\"\\u0061\"",
    };
    return OneIn(3) ? String() : kNames[Below(std::size(kNames))];
  }

  std::mt19937 random_;
};

TEST(ScriptJsonParse, SameRootAsTheHelperReaderOverGeneratedTexts) {
  JsonTexts texts(20261224);
  int parsed = 0;
  for (int i = 0; i < 250; ++i) parsed += ExpectSameAsHelperReader(texts.Text(), "text " + std::to_string(i)).parsed;
  EXPECT_GT(parsed, 200);  // the generator makes JSON
  int refused = 0;
  for (int i = 0; i < 250; ++i) {
    refused += ExpectSameAsHelperReader(texts.Mutated(), "mutated text " + std::to_string(i)).refused;
  }
  EXPECT_GT(refused, 100);  // and breaks it
}

TEST(ScriptJsonParse, SameRefusalOrRootForHostileTexts) {
  GbkText deep_objects;
  for (int i = 0; i < 100000; ++i) deep_objects += "{\"a\":";
  const GbkText cases[] = {
      // truncated
      "{\"a\":[1,2", "{\"a\":\"x", "[1.", "tru", "{\"a\"", "\"\\u00",
      // trailing commas
      "[1,2,]", "{\"a\":1,}", "[,]",
      // comments
      "/* c */{}", "{}// c", "{\"a\":1 /* c */}", "[1,\n// c\n2]",
      // not JSON values
      "undefined", "[undefined]", "{\"a\":undefined}", "NaN", "[Infinity]", "-Infinity", "0x1F", "[1_000]",
      "'single'", "\"\\x41\"", "\"\\u12\"", "[01]", "[.5]", "[+1]",
      // functions and code
      "function () {}", "{\"a\":function () { return 1; }}", "(function () {})()", "[1]\n;x = 1",
      "{\"a\":1}; x = 1", "[new Date()]", "{\"a\":/x/}",
      // members the engine treats specially elsewhere
      "{\"__proto__\":{\"x\":1}}", "{\"__proto__\":null,\"a\":1}", "{\"a\":{\"__proto__\":[]}}",
      "{\"toString\":1,\"valueOf\":\"x\",\"constructor\":null}", "{\"a\":1,\"a\":{\"b\":2},\"a\":3}",
      // deep nesting: 512 is the most; far deeper is refused without harm
      GbkText(512, '[') + GbkText(512, ']'), GbkText(513, '[') + GbkText(513, ']'),
      GbkText(100000, '[') + GbkText(100000, ']'), deep_objects + "1" + GbkText(100000, '}'),
      // raw control characters and bytes that are no GBK character
      "[\"a\tb\"]", GbkText("[\"a\0b\"]", 7), GbkText("[1]\0", 4), "[\"\x81\"]", "[\"\xFF\"]", "\xEF\xBB\xBF[1]",
  };
  for (const GbkText& text : cases) ExpectSameAsHelperReader(text, "hostile " + std::to_string(&text - cases));
}

TEST(ScriptJsonParse, NumbersReadAsTheHelperReaderReadsThem) {
  const GbkText cases[] = {
      "[0,-0,1.5,-2e3,1E2,0.25,123456789,1.5e1,2.5E-1,0e5,-0E+2,0.0e5,-0.0]",
      "[1e400,-1e400,1e-400,-1e-400,1.7976931348623157e308]",
      "[0.1,0.30000000000000004,9007199254740993,1e21,1e22,123456789.123456789e5]",
      "[" + GbkText("1") + GbkText(400, '0') + ",0." + GbkText(400, '0') + "1,1." + GbkText(400, '3') + "]",
  };
  for (const GbkText& text : cases) EXPECT_TRUE(ExpectSameAsHelperReader(text, text.substr(0, 40)).parsed);
  ScriptJson json;
  // Where the helper's reader (as the engine's literal reader) reads 0 or
  // Infinity, Parse reads the values.
  ASSERT_TRUE(json.Parse("[4.9e-324,2.2250738585072011e-308,1.7976931348623159e308]"));
  EXPECT_EQ(json.GetNumber("[0]"), 4.9406564584124654e-324);
  EXPECT_EQ(json.GetNumber("[1]"), 2.2250738585072009e-308);
  EXPECT_EQ(json.GetNumber("[2]"), HUGE_VAL);  // past the halfway point to 2^1024
  ASSERT_TRUE(json.Parse("[1e400,-0,0e5,-0e5]"));
  EXPECT_EQ(json.ToJson(), "[null,0,0,0]");
  EXPECT_EQ(json.GetText("[0]"), "Infinity");
  EXPECT_EQ(EvalInEngine(json, "1 / da[1] + ',' + 1 / da[2] + ',' + 1 / da[3]"), "-Infinity,Infinity,-Infinity");
}

TEST(ScriptJsonParse, ProtoIsAnOrdinaryMember) {
  ScriptJson json;
  ASSERT_TRUE(json.Parse("{\"__proto__\":{\"x\":1},\"a\":2}"));
  std::vector<GbkText> names;
  EXPECT_EQ(json.GetMemberNames(names), 2);
  EXPECT_EQ(names, (std::vector<GbkText>{"__proto__", "a"}));
  EXPECT_EQ(json.GetText("x"), "");
  EXPECT_EQ(json.GetText("['__proto__'].x"), "1");
}

TEST(ScriptJsonParse, FiftyThousandAccounts) {
  const GbkText list = test::AccountList(50000);
  ASSERT_GT(list.size(), 5000000u);
  ScriptJson json;
  ASSERT_TRUE(json.Parse(list));
  std::vector<GbkText> names;
  ASSERT_EQ(json.GetMemberNames(names), 50000);
  for (int i = 0; i < 50000; ++i) {
    const GbkText id = std::to_string(100000000 + i * 7);
    ASSERT_EQ(names[i], id);
    const GbkText expected = i % 3 ? "正在执行缓存登录" : "登录失败，缓存未失效，请重新登录";
    ASSERT_EQ(json.GetText("['" + names[i] + "'].附加信息"), expected) << id;  // the worker's path
  }
  EXPECT_EQ(json.GetText("['100349993'].等级"), std::to_string(49999 % 64));
  // The next parse releases it.
  EXPECT_TRUE(json.Parse("{}"));
  EXPECT_EQ(json.GetMemberNames(names), 0);
}

}  // namespace
