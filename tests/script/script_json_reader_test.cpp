// One JSON reader for every method that takes JSON text: Parse, SetValue,
// SetText in JSON mode, AddArrayItem and SetArrayItem raw, and the helper
// script's JSON.parse all accept and refuse the same texts and read the same
// values, each call returning well within its bound.
#include <gtest/gtest.h>

#include <windows.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "script/json_literal.h"
#include "script_test_support.h"

namespace {

double ValueOf(const std::string& literal) { return test::CorrectlyRounded(literal); }

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Each way a JSON text goes in, storing it at "v" (or at item 0 of "v", which
// Prepare makes an array), and the path at which the value can then be read.
struct Method {
  const char* name;
  std::function<bool(ScriptJson&, const GbkText&)> store;
  const char* path;
};

const Method kMethods[] = {
    {"Parse", [](ScriptJson& j, const GbkText& t) { return j.Parse("{\"v\":" + t + "}"); }, "v"},
    {"SetValue", [](ScriptJson& j, const GbkText& t) { return j.SetValue("v", t); }, "v"},
    {"SetText json", [](ScriptJson& j, const GbkText& t) { return j.SetText("v", t, true); }, "v"},
    {"AddArrayItem raw", [](ScriptJson& j, const GbkText& t) { return j.AddArrayItem(t, "v", true, true); }, "v[0]"},
    {"SetArrayItem raw", [](ScriptJson& j, const GbkText& t) { return j.SetArrayItem(0, "v", t, true); }, "v[0]"},
    {"JSON.parse",
     [](ScriptJson& j, const GbkText& t) {
       return test::SetGlobalText(j, L"str_host", t) &&
              test::EvalInEngine(j, "da.v = JSON.parse(str_host); true") == "true";
     },
     "v"},
};

// The object before the store: "kept" at the method's path.
void Prepare(ScriptJson& json, const Method& method) {
  const bool item = std::string(method.path) == "v[0]";
  ASSERT_TRUE(json.SetValue("v", item ? "[\"kept\"]" : "\"kept\""));
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

TEST(ScriptJsonReader, EveryMethodReadsNumbersAsParseDoes) {
  const std::string numbers[] = {
      "1e4294967296", "-1e4294967296", "1e2147483700", "1e-3000000000", "1e23", "1e-305", "1e-307",
      "100000000000000000000000e-330", "5e-324", "2.3e-308", "2.2250738585072014e-308", "0.1", "3.141592653589793",
      "9007199254740993", "123456789012345678", "1.7976931348623157e308", "1e400", "-0", "0e5", "1.5e1", "12",
      "0.30000000000000004", "4.35", "1" + std::string(400, '0') + "e-400",
  };
  for (const Method& method : kMethods) {
    for (const std::string& number : numbers) {
      ScriptJson json;
      Prepare(json, method);
      LARGE_INTEGER a, b;
      QueryPerformanceCounter(&a);
      const bool stored = method.store(json, number);
      const double got = json.GetNumber(method.path);
      QueryPerformanceCounter(&b);
      // A store's result is the value stored, which is false for a zero.
      if (ValueOf(number) != 0) {
        EXPECT_TRUE(stored) << method.name << " " << number;
      }
      EXPECT_TRUE(SameBits(got, ValueOf(number))) << method.name << " " << number << ": " << got;
      EXPECT_LT(Seconds(a, b), 20.0) << method.name << " " << number;
    }
  }
}

TEST(ScriptJsonReader, EveryMethodRefusesWhatParseRefuses) {
  const GbkText refused[] = {
      "", " ", "[1,]", "{a:1}", "{'a':1}", "[01]", "[.5]", "NaN", "Infinity", "undefined", "1 2", "\"a\tb\"",
      "(1)", "[1]+[2]", "function () {}", "evil = 1", "[1e]", std::string(600, '[') + std::string(600, ']'),
  };
  for (const Method& method : kMethods) {
    for (const GbkText& text : refused) {
      ScriptJson json;
      Prepare(json, method);
      EXPECT_FALSE(method.store(json, text)) << method.name << " " << text.substr(0, 20);
      if (std::string(method.name) != "Parse") {
        EXPECT_EQ(json.GetText(method.path), "kept") << method.name << " " << text.substr(0, 20);
      }
      EXPECT_EQ(test::EvalInEngine(json, "typeof evil"), "undefined");
    }
  }
}

TEST(ScriptJsonReader, EveryMethodReadsOtherValuesAsParseDoes) {
  const GbkText texts[] = {
      "{\"a\":[1,{\"b\":null}],\"c\":\"\\u4E2D\\n\"}", "[true,false,null]", "\"\\u2028x\\u2029\"", "{}", "[]",
      "\"\xE4\xB8\"",
  };
  for (const GbkText& text : texts) {
    ScriptJson reference;
    ASSERT_TRUE(reference.Parse("{\"v\":" + text + "}")) << text;
    const GbkText want = reference.GetJson("v");
    for (const Method& method : kMethods) {
      ScriptJson json;
      Prepare(json, method);
      EXPECT_TRUE(method.store(json, text)) << method.name << " " << text;
      EXPECT_EQ(json.GetJson(method.path), want) << method.name << " " << text;
    }
  }
}

}  // namespace
