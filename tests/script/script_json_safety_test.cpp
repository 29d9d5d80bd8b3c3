// Texts from the host never run as script. Each hostile input below would set
// the global `evil` if any of it were run; after every operation the global
// must still be undefined and the value unchanged.
#include "script/script_json.h"

#include <gtest/gtest.h>

#include "script_test_support.h"

namespace {

using test::EvalInEngine;

// typeof gives "undefined" for a name that was never declared instead of raising an error, so the
// probe needs no set-up. It looks into the engine the object holds now; a later Parse brings a
// fresh engine and would hide a global set in the old one.
bool NothingRan(const ScriptJson& json) { return EvalInEngine(json, "typeof evil") == "undefined"; }

// Without this check the other tests could pass for the wrong reason: if the helper could not see
// a global set by running code, NothingRan would be true whatever happened.
TEST(ScriptJsonSafety, TheProbeSeesCodeThatRuns) {
  ScriptJson json;
  EXPECT_TRUE(NothingRan(json));
  EvalInEngine(json, "evil = 1");
  EXPECT_FALSE(NothingRan(json));
}

TEST(ScriptJsonSafety, HostileJsonTextsAreOnlyData) {
  // The last two texts hold a zero byte and are built with an explicit length, 18 and 9 bytes,
  // because a plain literal would end at that byte and drop the code after it.
  const GbkText cases[] = {
      "evil = 1",
      "(function () { evil = 1; })()",
      "\"]); evil = 1; //",
      "'); evil = 1; ('",
      "\\'); evil = 1; //",
      "{\"a\":1}); evil = 1; ({",
      "{\"a\":1}\nevil = 1",
      "{\"a\":1}\r\nevil = 1",
      "{\"a\":1}; evil = 1",
      "{\"a\": (evil = 1)}",
      "[1] + (evil = 1)",
      "{\"a\":\"x\"} || (evil = 1)",
      "*/ evil = 1; /*",
      "</script><script>evil = 1</script>",
      GbkText("{\"a\":1}\0; evil = 1", 18),
      GbkText("\0evil = 1", 9),
  };
  for (const auto& text : cases) {
    ScriptJson json;
    ScriptError error;
    EXPECT_FALSE(json.Parse(text, &error)) << text;
    // Checks that a refusal was reported, not merely that Parse returned false, which the valid
    // text null also gives.
    EXPECT_EQ(error.Description, "JSON.parse") << text;
    EXPECT_TRUE(NothingRan(json)) << text;
  }
}

TEST(ScriptJsonSafety, CodeInsideJsonStringsStaysText) {
  const GbkText members[] = {
      "'); evil = 1; ('",
      "\\\"); evil = 1; (\\\"",
      "\\u0027); evil = 1; (\\u0027",
      "\\u2028evil = 1\\u2029",
      "\\r\\nevil = 1; //",
      "\\u0000; evil = 1",
      "\\\\'; evil = 1; '",
  };
  for (const auto& member : members) {
    ScriptJson json;
    // One piece serves as both value and name, so it comes back out both ways: through GetText and
    // through GetMemberNames.
    ASSERT_TRUE(json.Parse("{\"k\":\"" + member + "\",\"" + member + "\":1}")) << member;
    EXPECT_NE(json.GetText("k"), "") << member;
    std::vector<GbkText> names;
    // The count is not fixed at two, since a decoded name holding CR LF comes back as more than
    // one entry.
    EXPECT_GE(json.GetMemberNames(names), 1) << member;
    for (const auto& name : names) {
      // The worker builds paths from member names like this one.
      json.GetText("['" + name + "'].附加信息");
      // What these two reads return does not matter; a name that contains the enclosing quote, for
      // instance, makes a path that is refused. The probe after the loop decides.
      json.GetText("[\"" + name + "\"]");
    }
    EXPECT_TRUE(NothingRan(json)) << member;
  }
}

TEST(ScriptJsonSafety, MemberNamesWithQuotesBracketsAndBackslashes) {
  ScriptJson json;
  ASSERT_TRUE(json.Parse(R"({"a'b":1,"c\"d":2,"e]f":3,"g\\h":4,"i['j']":5,"k\"]+(evil=1)+[\"":6})"));
  std::vector<GbkText> names;
  ASSERT_EQ(json.GetMemberNames(names), 6);
  EXPECT_EQ(names, (std::vector<GbkText>{"a'b", "c\"d", "e]f", "g\\h", "i['j']", "k\"]+(evil=1)+[\""}));
  EXPECT_EQ(json.GetText("[\"a'b\"]"), "1");
  EXPECT_EQ(json.GetText("['c\"d']"), "2");
  EXPECT_EQ(json.GetText("['e]f']"), "3");
  EXPECT_EQ(json.GetText("[\"i['j']\"]"), "5");
  EXPECT_EQ(json.GetText("['k\"]+(evil=1)+[\"']"), "6");
  // A name with a backslash, or with both quotes, cannot be written as a path.
  EXPECT_EQ(json.GetText("['g\\h']"), "");
  EXPECT_EQ(json.GetText("['g\\\\h']"), "");
  for (const auto& name : names) {
    // The worker's form of path: usable exactly when the name holds neither
    // an apostrophe nor a backslash; refused otherwise.
    const bool fits = name.find('\'') == GbkText::npos && name.find('\\') == GbkText::npos;
    // For example a'b gives ['a'b'], where the quote closes early, so it is refused, while c"d
    // gives ['c"d'] and is found.
    EXPECT_EQ(json.Exists("['" + name + "']"), fits) << name;
    EXPECT_EQ(json.SetNumber("['" + name + "']", 7), fits) << name;
    json.GetText("[\"" + name + "\"]");
  }
  // The three names that fit now hold 7: c"d, e]f and the last one. The other three keep 1, 4 and
  // 5.
  EXPECT_EQ(json.ToJson(), R"({"a'b":1,"c\"d":7,"e]f":7,"g\\h":4,"i['j']":5,"k\"]+(evil=1)+[\"":7})");
  EXPECT_TRUE(NothingRan(json));
}

TEST(ScriptJsonSafety, HostilePathsAreRefusedByEveryOperation) {
  const GbkText paths[] = {
      "x;evil=1",
      "x);evil=1;(",
      "(evil=1)",
      "evil=1",
      "x=evil=1",
      "x[evil=1]",
      "x[(evil=1)]",
      "['a']+(evil=1)",
      "['a'];evil=1;['b']",
      "x||(evil=1)",
      "x&&(evil=1)",
      "x,evil=1",
      "x?evil=1:0",
      "x\"];evil=1;//",
      "x'];evil=1;//",
      "['x\\'];evil=1;//']",
      "[\"x\\\"];evil=1;//\"]",
      "x\r\nevil=1",
      "x\nevil=1",
      "x\xA1\xA1" "in" "\xA1\xA1" "da",  // ideographic spaces around an operator word
      "x/**/",
      "x//",
      "void(evil=1)",
      "x.y(evil=1)",
      "x[0](evil=1)",
      "['x']['y'](evil=1)",
      "x.valueOf()",
      "-x",
      "x+1",
      "'x'",
      "\"x\"",
      "x'",
      "x]",
      "]",
      "[",
      "['x'",
      GbkText("x\0;evil=1", 9),
  };
  // One object takes all the paths and operations in turn, so a write that slipped through shows
  // in the final comparison with `before`.
  ScriptJson json;
  ASSERT_TRUE(json.Parse(R"({"x":1,"a":[1]})"));
  const GbkText before = json.ToJson();
  for (const auto& path : paths) {
    std::vector<GbkText> list;
    // ResolvePath rewrites its argument, so it gets a copy; a refused path must come back byte for
    // byte.
    GbkText resolved = path;
    EXPECT_FALSE(json.ResolvePath(resolved)) << path;
    EXPECT_EQ(resolved, path);
    EXPECT_FALSE(json.Exists(path)) << path;
    EXPECT_EQ(json.GetType(path), -1) << path;
    EXPECT_EQ(json.GetText(path), "") << path;
    EXPECT_EQ(json.GetText(path, true), "") << path;
    EXPECT_EQ(json.GetJson(path), "") << path;
    EXPECT_EQ(json.GetMemberNames(list, path), 0) << path;
    EXPECT_EQ(json.GetCount(path), 0) << path;
    EXPECT_EQ(json.GetNumber(path), 0) << path;
    EXPECT_EQ(json.GetAllValues(list, path, true), 0) << path;
    EXPECT_EQ(json.GetArrayItemText(0, path, true), "") << path;
    EXPECT_FALSE(json.GetObject(path).Exists()) << path;
    EXPECT_FALSE(json.GetArrayItem(0, path).Exists()) << path;
    // The values written from here on are acceptable in themselves, {} and 1 being JSON, so a
    // false result comes from the path.
    EXPECT_FALSE(json.SetText(path, "v")) << path;
    EXPECT_FALSE(json.SetText(path, "{}", true)) << path;
    EXPECT_FALSE(json.SetValue(path, "1")) << path;
    EXPECT_FALSE(json.SetNumber(path, 1)) << path;
    EXPECT_FALSE(json.AddArrayItem("v", path)) << path;
    EXPECT_FALSE(json.SetArrayItem(0, path, "v")) << path;
    EXPECT_FALSE(json.RemoveArrayItem(0, path)) << path;
    EXPECT_FALSE(json.DeleteMember(path)) << path;
    EXPECT_TRUE(NothingRan(json)) << path;
  }
  EXPECT_EQ(json.ToJson(), before);
}

TEST(ScriptJsonSafety, HostileValueTextsAreStoredAsTheyAre) {
  const GbkText values[] = {
      "'; evil = 1; '",
      "\\'; evil = 1; //",
      "x\"+(evil=1)+\"",
      "'+(evil=1)+'",
      "a\r\nevil = 1; //",
      "a\revil = 1",
      "\\",
      "\\\\'",
      "')).replace(evil = 1, ('",
      GbkText("a\0'; evil = 1; '", 16),
      "\x1B\x7F\x01",
  };
  ScriptJson json;
  ASSERT_TRUE(json.Parse(R"({"l":[]})"));
  for (const auto& value : values) {
    EXPECT_TRUE(json.SetText("t", value)) << value;
    EXPECT_EQ(json.GetText("t"), value) << value;
    // The third argument marks the item as plain text rather than JSON and the fourth puts it at
    // the front, so index 0 is the new item although the list grows with each value.
    EXPECT_TRUE(json.AddArrayItem(value, "l", false, true)) << value;
    EXPECT_EQ(json.GetArrayItemText(0, "l"), value) << value;
    EXPECT_TRUE(json.SetArrayItem(0, "l", value)) << value;
    EXPECT_EQ(json.GetArrayItemText(0, "l"), value) << value;
    // As JSON these are not JSON at all: nothing is stored.
    EXPECT_FALSE(json.SetValue("v", value)) << value;
    EXPECT_FALSE(json.SetText("v", value, true)) << value;
    EXPECT_FALSE(json.AddArrayItem(value, "l", true)) << value;
    EXPECT_FALSE(json.SetArrayItem(0, "l", value, true)) << value;
    // Both attempts to write v failed, and neither may leave an empty or partial member behind.
    EXPECT_FALSE(json.Exists("v")) << value;
    EXPECT_TRUE(NothingRan(json)) << value;
  }
}

}  // namespace
