// The reads hand their path's steps to the helper script, which walks them
// in one call; a path it cannot walk the way a statement reads it is read
// by the statement. Either way every read gives what its statement gives:
// checked here against the statements themselves, evaluated in the same
// engine, over paths of every kind, those that must be left to a statement
// included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/gbk_text.h"
#include "script_test_support.h"

namespace {

using test::EvalInEngine;
using test::EvalText;

const char kDocument[] =
    R"({"t":"s\u2400x","n":1.5,"i":-7,"b":true,"f":false,"z":null,)"
    R"("o":{"k":"v","if":5,"class":6,"in":{"x":1},"this":{"y":2}},)"
    R"("a":[1,"two",[3],{"k":4},null,true,"c\u2400d"],"e":{},"ea":[],"num":"12.5","w":"abc",)"
    R"("toString":"x","ts":{"toString":1},"a\nb":1,"a\rb":10,"da":{"x":8},)"
    R"("deep":{"a":{"b":{"c":{"d":{"e":{"f":{"g":{"h":{"i":"nine"}}}}}}}}},)"
    R"("long":[0,1,2,3,4,5,6,7,8,9,10,11],"附加信息":"中"})";

const GbkText kPaths[] = {
    "", "t", "n", "i", "b", "f", "z", "o", "o.k", "['o'].k", "[\"o\"]['k']",
    "o.if", "o.class", "o.in.x", "o['in'].x", "o.this.y",  // words the dialect reserves
    "a", "a[0]", "a[1]", "a[2][0]", "a[3].k", "a[4]", "a[5]", "a[6]", "a[9]", "a[9].x",
    "e", "ea", "num", "w", "toString", "ts", "ts.toString", "t.length", "a.length", "w[0]",
    "['a\nb']", "['a\rb']", GbkText("['a\0b']", 7),  // a line break or NUL in a name
    "missing", "missing.x", "['missing']['x']", "附加信息", "['附加信息']",
    "da", "da.x", "da.y", "da.da", "da.da.x", "['da'].x", "data", "data.x", "dat",  // beginning with the root's name
    "deep.a.b.c.d.e.f.g", "deep.a.b.c.d.e.f.g.h", "deep.a.b.c.d.e.f.g.h.i",     // beyond the steps walked
    "long[11]", "long[123456789]", "long[1234567890]", "long[99999999999999999999]",
};

int32_t TypeByStatements(const ScriptJson& json, const GbkText& p) {
  if (EvalInEngine(json, p + " == null") == "true") return kJsonNull;
  static const std::pair<const char*, int32_t> kClasses[] = {
      {"[object String]", kJsonText},   {"[object Array]", kJsonArray},     {"[object Object]", kJsonObject},
      {"[object Number]", kJsonNumber}, {"[object Boolean]", kJsonLogical},
  };
  const GbkText kind = EvalText(json, "Object.prototype.toString.call(" + p + ")");
  for (const auto& [name, type] : kClasses) {
    if (kind == name) return type;
  }
  return kJsonOther;
}

// The statement's value as GetNumber reads one (the document holds no text
// that would read as a number only in part).
double NumberByStatement(const ScriptJson& json, const GbkText& p) {
  Variant value;
  if (!test::EvalValue(json, p, value)) return 0;
  double number = 0;
  if (value.Type() != VT_BSTR) return NumberOf(value, number) ? number : 0;
  const GbkText text = TextOf(value);
  char* end = nullptr;
  number = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' ? number : 0;
}

std::vector<GbkText> AllValuesByStatements(const ScriptJson& json, const GbkText& p, bool recursive) {
  const GbkText separator = "[2020年7月20日20时0分0秒]";
  EvalInEngine(json, "var str_all = new Array()");
  EvalInEngine(json, "get__nodeValue(" + p + (recursive ? ", true)" : ", false)"));
  return SplitGbk(EvalText(json, "str_all.join('" + separator + "')"), separator);
}

TEST(ScriptJsonWalk, EveryReadGivesWhatItsStatementGives) {
  ScriptJson json;
  ASSERT_TRUE(json.Parse(kDocument));
  EvalInEngine(json, "data = {x: 'global'}");  // a global that a path beginning with "da" can name
  const GbkText unmark = ".replace(str_reg, '\\\\')";
  for (const GbkText& path : kPaths) {
    GbkText p = path;
    json.ResolvePath(p);
    SCOPED_TRACE(path + " as " + p);
    EXPECT_EQ(json.Exists(path), EvalInEngine(json, p + " != null") == "true");
    EXPECT_EQ(json.GetType(path), TypeByStatements(json, p));
    EXPECT_EQ(json.GetText(path), EvalText(json, p + ".toString()" + unmark));
    EXPECT_EQ(json.GetText(path, true), EvalText(json, "JSON.stringify(" + p + ")" + unmark));
    EXPECT_EQ(json.GetJson(path), EvalText(json, "JSON.stringify(" + p + ")" + unmark));
    EXPECT_EQ(json.GetCount(path), std::atoi(EvalText(json, "String(get__count(" + p + "))").c_str()));
    std::vector<GbkText> names;
    json.GetMemberNames(names, path);
    EXPECT_EQ(names, SplitGbk(EvalText(json, "get__name_All(" + p + ")"), "\r\n"));
    EXPECT_EQ(json.GetNumber(path), NumberByStatement(json, p));
    EXPECT_EQ(json.GetArrayItemText(1, path), EvalText(json, p + "[1]" + unmark));
    EXPECT_EQ(json.GetArrayItemText(6, path), EvalText(json, p + "[6]" + unmark));
    EXPECT_EQ(json.GetArrayItemText(0, path, true), EvalText(json, "JSON.stringify(" + p + "[0])" + unmark));
    EXPECT_EQ(json.GetArrayItem(3, path).ToJson(),
              EvalText(json, "JSON.stringify(" + p + "[3])" + unmark).empty()
                  ? "null"
                  : EvalText(json, "JSON.stringify(" + p + "[3])" + unmark));
    for (bool recursive : {false, true}) {
      std::vector<GbkText> values;
      json.GetAllValues(values, path, recursive);
      EXPECT_EQ(values, AllValuesByStatements(json, p, recursive));
    }
  }
}

TEST(ScriptJsonWalk, PathsBeginningWithTheRootsName) {
  ScriptJson json;
  ASSERT_TRUE(json.Parse(kDocument));
  EvalInEngine(json, "data = {x: 'global'}");
  const std::pair<GbkText, GbkText> cases[] = {
      {"da", "da"},
      {"da.da", "da.da"},        // the root has a member da: kept
      {"da.da.x", "da.da.x"},
      {"da.x", "da.da.x"},       // the root has no x: put under the root, where da.x is
      {"data.x", "data.x"},      // the global data
      {"dat", "da.dat"},
  };
  for (const auto& [path, resolved] : cases) {
    GbkText p = path;
    json.ResolvePath(p);
    EXPECT_EQ(p, resolved) << path;
  }
  EXPECT_EQ(json.GetText("da.x"), "8");
  EXPECT_EQ(json.GetText("data.x"), "global");
  EXPECT_EQ(json.GetText("da.da"), "[object Object]");
}

TEST(ScriptJsonWalk, MarkersComeBackAsBackslashes) {
  ScriptJson json;
  ASSERT_TRUE(json.Parse(kDocument));
  EXPECT_EQ(json.GetText("t"), "s\\x");
  EXPECT_EQ(json.GetText("t", true), "\"s\\x\"");
  EXPECT_EQ(json.GetArrayItemText(6, "a"), "c\\d");
  EXPECT_EQ(json.GetText("a"), "1,two,3,[object Object],,true,c\\d");
}

}  // namespace
