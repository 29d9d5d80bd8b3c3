// Numbers on the way in and out, through the real engine: read in as their
// correctly rounded values, written out as their shortest round-trip texts.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "script_test_support.h"

namespace {

constexpr double kMax = std::numeric_limits<double>::max();

std::string Shown(double value) {
  char text[40];
  *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
  return std::string(text) + (std::signbit(value) ? " (sign set)" : "");
}

// How many items of the root array differ from `values` in any bit; the
// first ten are reported.
int ItemsDifferingFrom(const ScriptJson& json, const std::vector<double>& values) {
  int wrong = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    std::string path = "[";
    path += std::to_string(i);
    path += "]";
    const double got = json.GetNumber(path);
    if (std::memcmp(&got, &values[i], sizeof got) != 0 && ++wrong <= 10) {
      ADD_FAILURE() << "item " << i << ": " << Shown(values[i]) << " read as " << Shown(got);
    }
  }
  return wrong;
}

// Read-in is correctly rounded: 100,000 random doubles (any bits that make a
// finite number) and the edges, written in their shortest form, parse to
// exactly the value std::from_chars gives the text.
TEST(ScriptJsonNumbers, RandomShortestFormsReadAsTheirExactValues) {
  std::vector<double> values = {0.0,
                                -0.0,
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                kMax,
                                -kMax,
                                9007199254740991.0,
                                9007199254740992.0,
                                9007199254740994.0,
                                0.1,
                                1e23,
                                1e-305,
                                1e-307};
  test::FillWithRandomDoubles(values, 100000, 0x9E3779B97F4A7C15u);
  const GbkText text = test::ShortestFormsArray(values);
  ScriptJson json;
  ASSERT_TRUE(json.Parse(text));
  EXPECT_EQ(ItemsDifferingFrom(json, values), 0);
}

// Numbers written out are the shortest texts that read back as the same
// double, in JavaScript's form: through ToJson and GetJson, the text form of
// GetText and the engine's own JSON.stringify.
TEST(ScriptJsonNumbers, WrittenOutAsTheirShortestTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"3.141592653589793", "3.141592653589793"},
      {"9007199254740993", "9007199254740992"},
      {"9007199254740991", "9007199254740991"},
      {"123456789012345678", "123456789012345680"},
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
      {"5e-324", "5e-324"},
      {"2.2250738585072014e-308", "2.2250738585072014e-308"},
      {"0.1", "0.1"},
      {"1e21", "1e+21"},
      {"1e20", "100000000000000000000"},
      {"1.5e-7", "1.5e-7"},
      {"0.000001", "0.000001"},
      {"-2.5e-5", "-0.000025"},
      {"999999999999999", "999999999999999"},
      {"-1000000000000000", "-1000000000000000"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"-0", "0"},
      {"1e400", "null"},
  };
  for (const auto& [literal, shown] : cases) {
    ScriptJson json;
    ASSERT_TRUE(json.Parse(std::string("{\"n\":[") + literal + "]}")) << literal;
    EXPECT_EQ(json.ToJson(), std::string("{\"n\":[") + shown + "]}") << literal;
    EXPECT_EQ(json.GetJson("n[0]"), shown) << literal;
    EXPECT_EQ(json.GetText("n[0]", true), shown) << literal;
    EXPECT_EQ(test::EvalText(json, "JSON.stringify(da.n[0])"), shown) << literal;
    if (std::string(shown) != "null") {
      EXPECT_EQ(json.GetText("n[0]"), shown) << literal;
    }
  }
  // The largest double stays finite on the way out and back.
  ScriptJson json;
  ASSERT_TRUE(json.Parse("[1.7976931348623157e308]"));
  ScriptJson back;
  ASSERT_TRUE(back.Parse(json.ToJson()));
  EXPECT_EQ(back.GetNumber("[0]"), kMax);
}

// The text forms of many values (GetText of an array, GetAllValues) give each
// number its shortest text too, and everything else as toString and the
// collection give it: texts as they are, even those holding the characters
// the finish marks with, null and undefined items as nothing, objects as
// "[object Object]". GetText turns backslash markers back, GetAllValues does
// not (the code page has no character for them). Walked paths and paths read
// by a statement (a global) alike.
TEST(ScriptJsonNumbers, TextFormsOfManyValuesGiveShortestTexts) {
  const char kDocument[] =
      R"({"a":[0.1,1e21,3.141592653589793,"a\u0001b",[1.5e300],null,true],)"
      R"("m":["\u00011:2:3\u0001","\u00023\u0002xyz","\u0002","\u0001",[[0.1,[2]],"x"],{},-0,1e400,)"
      R"(123456789012345678,5e-324,-2.5e-5,false,"c\u2400d",[],[null]],)"
      R"("o":{"a":0.1,"b":"a\u0001b","c":{"d":1e21,"e":[3.141592653589793,"\u00023\u0002xyz",false]},)"
      R"("f":null,"g":-2.5e-5,"h":1e400,"i":"c\u2400d","j":7}})";
  ScriptJson json;
  ASSERT_TRUE(json.Parse(kDocument));
  test::EvalInEngine(json, "data = {x: [0.1, 'a\\u0002b', 1e21], y: 1.7976931348623157e308}");
  const std::pair<const char*, std::string> texts[] = {
      {"a", "0.1,1e+21,3.141592653589793,a\001b,1.5e+300,,true"},
      {"m", "\0011:2:3\001,\0023\002xyz,\002,\001,0.1,2,x,[object Object],0,Infinity,"
            "123456789012345680,5e-324,-0.000025,false,c\\d,,"},
      {"a[4]", "1.5e+300"},
      {"m[4]", "0.1,2,x"},
      {"m[1]", "\0023\002xyz"},
      {"m[12]", "c\\d"},
      {"o", "[object Object]"},
      {"data.x", "0.1,a\002b,1e+21"},
      {"data", "[object Object]"},
  };
  for (const auto& [path, text] : texts) EXPECT_EQ(json.GetText(path), text) << path;

  using Values = std::vector<GbkText>;
  const std::tuple<const char*, bool, Values> all[] = {
      {"o", false, {"0.1", "a\001b", "-0.000025", "Infinity", "c?d", "7"}},
      {"o", true,
       {"0.1", "a\001b", "1e+21", "3.141592653589793", "\0023\002xyz", "false", "-0.000025", "Infinity", "c?d",
        "7"}},
      {"o.c.e", false, {"3.141592653589793", "\0023\002xyz", "false"}},
      {"a", false, {"0.1", "1e+21", "3.141592653589793", "a\001b", "true"}},
      {"a", true, {"0.1", "1e+21", "3.141592653589793", "a\001b", "1.5e+300", "true"}},
      {"m", true,
       {"\0011:2:3\001", "\0023\002xyz", "\002", "\001", "0.1", "2", "x", "0", "Infinity", "123456789012345680",
        "5e-324", "-0.000025", "false", "c?d"}},
      {"data", false, {"1.7976931348623157e+308"}},
      {"data", true, {"0.1", "a\002b", "1e+21", "1.7976931348623157e+308"}},
  };
  for (const auto& [path, recursive, expected] : all) {
    Values values;
    EXPECT_EQ(json.GetAllValues(values, path, recursive), static_cast<int32_t>(expected.size())) << path;
    EXPECT_EQ(values, expected) << path << (recursive ? " recursive" : "");
  }
}

// Parse, ToJson, Parse: 100,000 random doubles and the edges keep their bits.
TEST(ScriptJsonNumbers, RoundTripKeepsEveryBit) {
  std::vector<double> values = {0.0, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                                kMax, -kMax, 9007199254740991.0, 9007199254740992.0, 9007199254740994.0, 0.1, -0.1,
                                1e23, 1e21, 1e15, 999999999999999.0, 1e-7};
  test::FillWithRandomDoubles(values, 100000, 0x2545F4914F6CDD1Du);
  const GbkText text = test::ShortestFormsArray(values);
  ScriptJson json;
  ASSERT_TRUE(json.Parse(text));
  const GbkText written = json.ToJson();
  ScriptJson back;
  ASSERT_TRUE(back.Parse(written));
  EXPECT_EQ(back.GetCount(), static_cast<int32_t>(values.size()));
  EXPECT_EQ(ItemsDifferingFrom(back, values), 0);
  // Each written number is the shortest text: as long as to_chars' one.
  EXPECT_LE(written.size(), text.size() + values.size() * 4);
}

}  // namespace
