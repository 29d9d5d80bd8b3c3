// ScriptJson against the real script control: parsing, reading by path,
// writing, copies and COM pairing.
#include "script/script_json.h"

#include <gtest/gtest.h>

#include <functional>

#include "script_test_support.h"

namespace {

using test::EvalInEngine;
using Names = std::vector<GbkText>;

// Uses EXPECT_TRUE because ASSERT_TRUE returns without a value and cannot stand in a function that
// returns one. The text must have a root other than null, since Parse gives false for null even
// though it is valid JSON.
ScriptJson Parsed(const GbkText& text) {
  ScriptJson json;
  EXPECT_TRUE(json.Parse(text)) << text;
  return json;
}

// ---- parsing -----------------------------------------------------------------

TEST(ScriptJsonParse, ResultAndRootNames) {
  struct Case {
    GbkText text;
    bool parsed;
    int32_t names;
  };
  // Parse tells whether there is a root other than null, not whether the root counts as true: the
  // text false parses as true. Member names are counted for plain objects, so an array or a number
  // gives 0.
  const Case cases[] = {
      {"{}", true, 0},
      {"null", false, 0},
      {"", false, 0},
      {"not json", false, 0},
      {"[1,2]", true, 0},  // the root is no plain object
      {"5", true, 0},
      {"false", true, 0},
      {R"({"a":1,"b":2})", true, 2},
  };
  for (const auto& c : cases) {
    ScriptJson json;
    // The old entry shows that the list is emptied even when there is nothing to put in it, as
    // after a failed parse.
    Names names = {"stale"};
    EXPECT_EQ(json.Parse(c.text), c.parsed) << c.text;
    EXPECT_EQ(json.GetMemberNames(names), c.names) << c.text;
    EXPECT_EQ(names.size(), static_cast<size_t>(c.names)) << c.text;
  }
}

TEST(ScriptJsonParse, ErrorRecordComesFromTheEngine) {
  // The same record goes through both parses below, so the second one has to wipe what the first
  // left in it.
  ScriptJson json;
  ScriptError error;
  EXPECT_FALSE(json.Parse("{\"a\":", &error));
  EXPECT_NE(error.Number, 0);
  EXPECT_EQ(error.Description, "JSON.parse");

  // A later parse starts in a fresh engine: no error, and the record is reset.
  EXPECT_TRUE(json.Parse("{}", &error));
  EXPECT_EQ(error.Number, 0);
  EXPECT_EQ(error.Source, "");
  EXPECT_EQ(error.Description, "");
  EXPECT_EQ(error.Text, "");
  EXPECT_EQ(error.HelpContext, 0);

  // A failing parse without a record is quietly false.
  EXPECT_FALSE(json.Parse("["));
}

TEST(ScriptJsonParse, EveryParseGetsAFreshEngine) {
  ScriptJson json = Parsed(R"({"a":1})");
  // Holding a reference keeps the first engine alive during the second parse. Otherwise its
  // address could be used again for the new engine, and the pointer comparison below would prove
  // nothing.
  const ComPtr<IDispatch> first = json.GetEngine();
  EXPECT_EQ(EvalInEngine(json, "extra_global = 7"), "7");
  EXPECT_TRUE(json.Parse(R"({"b":2})"));
  EXPECT_NE(json.GetEngine().Get(), first.Get());
  EXPECT_EQ(EvalInEngine(json, "typeof extra_global"), "undefined");
  EXPECT_EQ(json.ToJson(), R"({"b":2})");
}

// ---- the account list -----------------------------------------------------------

TEST(ScriptJsonRead, AccountListTheWayTheWorkerReadsIt) {
  ScriptJson json;
  ASSERT_TRUE(json.Parse(R"({"123":{"附加信息":"正在执行缓存登录","昵称":"x"}})"));
  Names names;
  ASSERT_EQ(json.GetMemberNames(names), 1);
  EXPECT_EQ(names, Names{"123"});
  EXPECT_EQ(json.GetText("['" + names[0] + "'].附加信息"), "正在执行缓存登录");
  // An account that is not in the list and a field that is not in an account both read as an empty
  // text, so a caller of GetText cannot tell them from a stored empty text.
  EXPECT_EQ(json.GetText("['124'].附加信息"), "");
  EXPECT_EQ(json.GetText("['123'].x"), "");
}

// ---- reading -----------------------------------------------------------------

TEST(ScriptJsonRead, ReadingATextAgainSeesEveryChange) {
  ScriptJson json = Parsed(R"({"a":"one","l":[1]})");
  EXPECT_EQ(json.GetText("a"), "one");
  EXPECT_EQ(json.GetText("a"), "one");
  EXPECT_EQ(json.GetText("a", true), "\"one\"");
  EXPECT_EQ(json.GetText("['a']"), "one");
  // The order of the rows matters, since each change works on what the one before left: [4,5] gets
  // 6 appended, then x replaces the 4, then x is removed and 5,6 remains.
  const std::pair<std::function<bool(ScriptJson&)>, GbkText> changes[] = {
      {[](ScriptJson& j) { return j.SetText("a", "two"); }, "two"},
      {[](ScriptJson& j) { return j.SetNumber("a", 3); }, "3"},
      {[](ScriptJson& j) { return j.SetValue("a", "[4,5]"); }, "4,5"},
      {[](ScriptJson& j) { return j.AddArrayItem("6", "a", true); }, "4,5,6"},
      {[](ScriptJson& j) { return j.SetArrayItem(0, "a", "x"); }, "x,5,6"},
      {[](ScriptJson& j) { return j.RemoveArrayItem(0, "a"); }, "5,6"},
      {[](ScriptJson& j) { return j.SetText("a", R"({"k":1})", true); }, "[object Object]"},
      {[](ScriptJson& j) { return j.DeleteMember("a"); }, ""},
      {[](ScriptJson& j) { return j.Parse(R"({"a":"seven"})"); }, "seven"},
      {[](ScriptJson& j) { return j.Clear(); }, ""},
  };
  for (const auto& [change, text] : changes) {
    // Reads the text just before the change, so that a remembered answer would exist and could go
    // stale. The two reads afterwards check both the first answer and its repetition.
    json.GetText("a");
    ASSERT_TRUE(change(json)) << text;
    EXPECT_EQ(json.GetText("a"), text);
    EXPECT_EQ(json.GetText("a"), text);
  }
  // A copy shares the engine: its changes are seen too.
  ASSERT_TRUE(json.Parse(R"({"a":"eight"})"));
  ScriptJson copy = json;
  EXPECT_EQ(json.GetText("a"), "eight");
  ASSERT_TRUE(copy.SetText("a", "nine"));
  EXPECT_EQ(json.GetText("a"), "nine");
  // And so are changes made straight in the engine once it is handed out.
  EXPECT_EQ(json.GetText("a"), "nine");
  EvalInEngine(json, "da.a = 'ten'");
  EXPECT_EQ(json.GetText("a"), "ten");
  // A second change straight after a read: it would be missed if reading began to remember texts
  // again after the engine was handed out.
  EvalInEngine(json, "da.a = 'eleven'");
  EXPECT_EQ(json.GetText("a"), "eleven");
}

TEST(ScriptJsonRead, TextAndJsonForms) {
  struct Case {
    GbkText value;
    GbkText text;
    GbkText json;
  };
  // The text form is the engine's own conversion to a string, except that null gives an empty
  // text. An array joins its items with commas and leaves null blank, so [1,null,"a"] reads as
  // 1,,a while its JSON form keeps the null.
  const Case cases[] = {
      {"5", "5", "5"},
      {"1.5", "1.5", "1.5"},
      {"true", "true", "true"},
      {"{}", "[object Object]", "{}"},
      {R"({"k":[1]})", "[object Object]", R"({"k":[1]})"},
      {"[1,2]", "1,2", "[1,2]"},
      {"[1,null,\"a\"]", "1,,a", "[1,null,\"a\"]"},
      {"null", "", "null"},
      {"\"文本\"", "文本", "\"文本\""},
      {R"("a\"b\\c\nd")", "a\"b\\c\nd", R"("a\"b\\c\nd")"},
  };
  for (const auto& c : cases) {
    // The value is wrapped in a member because null as the root would make Parse return false.
    ScriptJson json = Parsed("{\"v\":" + c.value + "}");
    EXPECT_EQ(json.GetText("v"), c.text) << c.value;
    EXPECT_EQ(json.GetText("v", true), c.json) << c.value;
    EXPECT_EQ(json.GetJson("v"), c.json) << c.value;
  }
  ScriptJson json = Parsed("{}");
  EXPECT_EQ(json.GetText("missing"), "");
  // A missing value gives an empty text in JSON form too, which sets it apart from a stored null,
  // whose JSON form is the word null.
  EXPECT_EQ(json.GetText("missing", true), "");
  EXPECT_EQ(json.GetText("missing.deeper", true), "");
  EXPECT_EQ(json.GetText("", true), "{}");
}

TEST(ScriptJsonRead, MemberNames) {
  struct Case {
    GbkText text;
    GbkText path;
    Names names;
  };
  // Names keep the order in which they were written, so 10003 stays before 10001. The rows with CR
  // LF and with empty names behave as one text split at CR LF, in which an empty last piece does
  // not count.
  const Case cases[] = {
      {R"({"b":1,"a":2,"10003":3,"10001":4})", "", {"b", "a", "10003", "10001"}},
      {"{\"a\\r\\nb\":1}", "", {"a", "b"}},  // a name holding CR LF comes back as two
      {R"({"":1,"x":2})", "", {"", "x"}},   // an empty name is kept when another follows
      {R"({"x":1,"":2})", "", {"x"}},       // and dropped when it is last
      {R"({"o":{"p":1,"q":{}}})", "o", {"p", "q"}},
      {R"({"o":{"p":1}})", "['o']", {"p"}},
      {R"({"o":[1]})", "o", {}},
      {R"({"o":"text"})", "o", {}},
      {R"({"o":1})", "missing", {}},
      {R"({"o":1})", "missing.deeper", {}},
  };
  for (const auto& c : cases) {
    ScriptJson json = Parsed(c.text);
    Names names = {"old", "texts"};
    EXPECT_EQ(json.GetMemberNames(names, c.path), static_cast<int32_t>(c.names.size())) << c.text;
    EXPECT_EQ(names, c.names) << c.text;
  }
}

TEST(ScriptJsonRead, MemberNamesLeaveOutFunctions) {
  ScriptJson json = Parsed(R"({"a":1,"b":2})");
  // JSON has no functions, so one is put in through the engine. The number added after it shows
  // that the function is skipped and does not end the listing.
  EvalInEngine(json, "da.f = function () {}; da.c = 3");
  Names names;
  EXPECT_EQ(json.GetMemberNames(names), 3);
  EXPECT_EQ(names, (Names{"a", "b", "c"}));
  EXPECT_EQ(json.GetMemberNames(), 3);  // without a list: only the count
}

TEST(ScriptJsonRead, Types) {
  ScriptJson json = Parsed(R"({"t":"s","n":1.5,"b":true,"o":{},"a":[1],"z":null})");
  EvalInEngine(json, "da.d = new Date(); da.f = function () {}; da.r = /x/");
  // The codes are 1 for a logical value, 2 for a number, 4 for an object, 5 for an array and 6 for
  // a text. 0 covers both null and a missing last step. -1 means that the path could not be
  // followed, as in missing.x, or that the value is of another kind, such as a date.
  const std::pair<GbkText, int32_t> cases[] = {
      {"missing", 0}, {"missing.x", -1}, {"a", 5}, {"t", 6}, {"n", 2}, {"b", 1},  {"o", 4},
      {"z", 0},       {"", 4},           {"[0]", 0}, {"a[0]", 2}, {"d", -1},  {"f", -1}, {"a;b", -1},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(json.GetType(path), type) << path;
}

TEST(ScriptJsonRead, ResolvePathRewritesInPlace) {
  ScriptJson json = Parsed(R"({"x":1,"l":[7]})");
  struct Case {
    GbkText path;
    GbkText resolved;
    bool holds;
  };
  // The result says whether the path names an existing value, but the path is rewritten even when
  // it does not: [0] becomes da[0] and gives false. A path that already names a value from the
  // root is kept, so da.x stays, while da.y, which names nothing, gets a second da in front.
  const Case cases[] = {
      {"x", "da.x", true},
      {"[0]", "da[0]", false},
      {"", "da", true},
      {"da.x", "da.x", true},        // already starts at the root
      {"da.y", "da.da.y", false},    // does not name a value: put under the root
      {"y", "da.y", false},
      {"l[0]", "da.l[0]", true},
      {"['x']", "da['x']", true},
      {"data.x", "da.data.x", false},  // begins with the bytes "da"
      {"x;y", "x;y", false},         // refused: left as it is
  };
  for (const auto& c : cases) {
    // Resolving changes the text in place, so a copy is passed and c.path stays as written for
    // Exists.
    GbkText path = c.path;
    EXPECT_EQ(json.ResolvePath(path), c.holds) << c.path;
    EXPECT_EQ(path, c.resolved) << c.path;
    EXPECT_EQ(json.Exists(c.path), c.holds) << c.path;
  }
}

TEST(ScriptJsonRead, ArrayItemsCountsAndNumbers) {
  ScriptJson json = Parsed(R"({"l":[7,"s\\t",true],"n":1.5,"b":true,"f":false,"t":"12.5","w":"abc","o":{}})");
  EXPECT_EQ(json.GetArrayItemText(0, "l"), "");  // a number is not converted
  EXPECT_EQ(json.GetArrayItemText(0, "l", true), "7");
  // The JSON text s\\t decodes to a single backslash followed by t. The plain form returns that,
  // and the JSON form on the next line doubles the backslash again.
  EXPECT_EQ(json.GetArrayItemText(1, "l"), "s\\t");
  EXPECT_EQ(json.GetArrayItemText(1, "l", true), R"("s\\t")");
  EXPECT_EQ(json.GetArrayItemText(2, "l", true), "true");
  EXPECT_EQ(json.GetArrayItemText(5, "l", true), "");
  EXPECT_EQ(json.GetArrayItemText(-1, "l", true), "");

  EXPECT_EQ(json.GetCount("l"), 3);
  // The count is for arrays: the root is an object with members and still gives 0.
  EXPECT_EQ(json.GetCount(""), 0);
  EXPECT_EQ(json.GetCount("missing"), 0);
  EXPECT_EQ(json.GetCount("missing.x"), 0);

  // true reads as -1, the value COM gives a true VARIANT_BOOL. A text is converted if it is a
  // number, so "12.5" gives 12.5 and "abc" gives 0. As 0 also stands for a missing value or a
  // refused path, Exists is needed to tell them apart.
  const std::pair<GbkText, double> numbers[] = {
      {"n", 1.5}, {"b", -1}, {"f", 0}, {"t", 12.5}, {"w", 0}, {"o", 0}, {"l", 0}, {"missing", 0}, {"a;b", 0},
  };
  for (const auto& [path, number] : numbers) EXPECT_EQ(json.GetNumber(path), number) << path;
}

TEST(ScriptJsonRead, AllValues) {
  ScriptJson json = Parsed(R"({"a":1,"b":"x","c":{"d":true,"e":[2,"y"]},"f":null,"g":"名"})");
  Names values = {"old"};
  // Without the third argument only the direct members count: a, b and g. The null is left out,
  // and so is c because it is an object. With the argument the walk goes down into c and its array
  // e in order, which adds true, 2 and y and makes six.
  EXPECT_EQ(json.GetAllValues(values), 3);
  EXPECT_EQ(values, (Names{"1", "x", "名"}));
  EXPECT_EQ(json.GetAllValues(values, "", true), 6);
  EXPECT_EQ(values, (Names{"1", "x", "true", "2", "y", "名"}));
  EXPECT_EQ(json.GetAllValues(values, "c"), 1);
  EXPECT_EQ(values, Names{"true"});
  EXPECT_EQ(json.GetAllValues(values, "missing.x"), 0);
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(json.GetAllValues("", true), 6);
  // Markers stay markers here, and the code page has no character for them.
  ASSERT_TRUE(json.SetText("b", "a\\b"));
  EXPECT_EQ(json.GetAllValues(values), 3);
  // GetText gives the backslash back for the same value, so a caller that needs it has to read by
  // path instead of through this list.
  EXPECT_EQ(values[1], "a?b");
}

// ---- writing -----------------------------------------------------------------

TEST(ScriptJsonWrite, SetTextKeepsBackslashesAndWritesThemBare) {
  ScriptJson json = Parsed("{}");
  EXPECT_TRUE(json.SetText("p", "C:\\dir\\a.txt"));
  EXPECT_EQ(json.GetText("p"), "C:\\dir\\a.txt");
  // The sequence \d is no JSON escape, so this output cannot be parsed again. GetObject on a value
  // that holds such a text ends with a null root for that reason.
  EXPECT_EQ(json.GetJson("p"), "\"C:\\dir\\a.txt\"");  // one bare backslash each
  EXPECT_EQ(json.ToJson(), "{\"p\":\"C:\\dir\\a.txt\"}");
  EXPECT_EQ(json.GetType("p"), 6);
}

TEST(ScriptJsonWrite, SetTextStoresAnyTextExactly) {
  const GbkText cases[] = {
      "plain", "", "'", "\"", "a'b\"c", "a\r\nb\rc\nd", "\\", "end\\", "\\'", "名称 \xA1\xA1 值",
      "\t\b\f\v", GbkText("nul\0byte", 8), "\x80",  // the euro sign of code page 936
  };
  ScriptJson json = Parsed("{}");
  for (const auto& value : cases) {
    // For an empty text either result is accepted, but the two checks below still require that it
    // was stored and is of the text type.
    ASSERT_TRUE(json.SetText("v", value) || value.empty()) << value;
    EXPECT_EQ(json.GetText("v"), value) << value;
    EXPECT_EQ(json.GetType("v"), 6) << value;
  }
}

TEST(ScriptJsonWrite, TextsOutsideTheCodePageComeBackAsQuestionMarks) {
  ScriptJson json = Parsed(R"({"v":"a\u00e9\u2603b"})");  // é is in GBK, the snowman is not
  EXPECT_EQ(json.GetText("v"), "a\xA8\xA6?b");
}

TEST(ScriptJsonWrite, SetTextJsonModeMergesIntoObjects) {
  struct Case {
    GbkText start;
    GbkText value;
    bool ok;
    GbkText result;
  };
  // In the first row both sides have an object under b, so the merge goes down into it: c stays, d
  // is added, and e is new beside it. An empty value counts as {} only where the target is already
  // an object; on the number 5 it is refused.
  const Case cases[] = {
      {R"({"o":{"a":1,"b":{"c":2}}})", R"({"b":{"d":3},"e":4})", true, R"({"o":{"a":1,"b":{"c":2,"d":3},"e":4}})"},
      {R"({"o":{"a":1}})", R"({"a":2})", true, R"({"o":{"a":2}})"},              // a number is replaced
      {R"({"o":{"a":null}})", R"({"a":{"x":1}})", true, R"({"o":{"a":{"x":1}}})"},  // so is null
      {R"({"o":{"a":[1]}})", R"({"a":[2]})", true, R"({"o":{"a":[1,2]}})"},       // arrays are appended to
      {R"({"o":{"a":1}})", "", true, R"({"o":{"a":1}})"},                         // empty counts as {}
      {R"({"o":{"a":1}})", "{bad", false, R"({"o":{"a":1}})"},
      {R"({"o":5})", "[1]", true, R"({"o":[1]})"},                                // not an object: stored
      {R"({"o":5})", "", false, R"({"o":5})"},                                    // empty is not JSON
      {R"({})", R"({"x":1})", true, R"({"o":{"x":1}})"},                          // missing: created
  };
  for (const auto& c : cases) {
    ScriptJson json = Parsed(c.start);
    EXPECT_EQ(json.SetText("o", c.value, true), c.ok) << c.start << " + " << c.value;
    EXPECT_EQ(json.ToJson(), c.result) << c.start << " + " << c.value;
  }
}

TEST(ScriptJsonWrite, SetValueNumberDeleteClear) {
  ScriptJson json = Parsed(R"({"x":1})");
  EXPECT_TRUE(json.SetValue("y", R"({"a":[1,"b"]})"));
  EXPECT_EQ(json.GetJson("y"), R"({"a":[1,"b"]})");
  EXPECT_FALSE(json.SetValue("y", "not json"));
  EXPECT_FALSE(json.SetValue("y", ""));
  // Two refused writes came before this, so the earlier value has to survive them: a new value
  // must be read successfully before the old one is replaced.
  EXPECT_EQ(json.GetJson("y"), R"({"a":[1,"b"]})");
  EXPECT_FALSE(json.SetValue("missing.z", "1"));  // a missing earlier step

  // The number needs more than 32 bits, and it must come back with all its digits and no exponent.
  EXPECT_TRUE(json.SetNumber("n", -123456789012));
  EXPECT_EQ(json.GetText("n"), "-123456789012");
  EXPECT_EQ(json.GetType("n"), 2);
  EXPECT_TRUE(json.SetNumber("['名']", 42));
  EXPECT_EQ(json.GetNumber("['名']"), 42);

  EXPECT_TRUE(json.DeleteMember("y"));
  EXPECT_FALSE(json.Exists("y"));
  EXPECT_EQ(json.ToJson(), R"({"x":1,"n":-123456789012,"名":42})");

  // Clear leaves an empty object as the root, not null, so members can be set again without
  // another Parse.
  EXPECT_TRUE(json.Clear());
  EXPECT_EQ(json.ToJson(), "{}");
}

TEST(ScriptJsonWrite, ArrayOperations) {
  ScriptJson json = Parsed(R"({"n":5,"l":[1,2,3]})");
  EXPECT_TRUE(json.AddArrayItem("a", "n"));  // a number is replaced by an array
  EXPECT_EQ(json.GetJson("n"), R"(["a"])");
  EXPECT_TRUE(json.AddArrayItem("b", "n", false, true));
  // The third argument has the item read as JSON, the fourth puts it at the front. The list goes
  // from ["a"] to ["b","a"], and then the object and the path text follow at the end.
  EXPECT_TRUE(json.AddArrayItem(R"({"k":[1]})", "n", true));
  EXPECT_TRUE(json.AddArrayItem("c:\\x", "n"));
  EXPECT_EQ(json.GetJson("n"), R"(["b","a",{"k":[1]},"c:\\x"])");  // no marker step for items
  EXPECT_TRUE(json.AddArrayItem("x", "fresh"));
  EXPECT_EQ(json.GetJson("fresh"), R"(["x"])");

  EXPECT_TRUE(json.SetArrayItem(1, "l", "two"));
  EXPECT_TRUE(json.SetArrayItem(2, "l", "[3]", true));
  EXPECT_FALSE(json.SetArrayItem(0, "l", "bad", true));
  EXPECT_EQ(json.GetJson("l"), R"([1,"two",[3]])");

  EXPECT_FALSE(json.RemoveArrayItem(5, "l"));  // past the end: nothing removed
  EXPECT_EQ(json.GetJson("l"), R"([1,"two",[3]])");
  // Removing an item closes the gap: "two" moves from index 1 to 0 and the list is one shorter, so
  // indexes taken earlier no longer fit.
  EXPECT_TRUE(json.RemoveArrayItem(0, "l"));
  EXPECT_EQ(json.GetJson("l"), R"(["two",[3]])");
  EXPECT_FALSE(json.RemoveArrayItem(0, "missing"));
}

TEST(ScriptJsonWrite, RawItemThatIsNotJsonChangesNothing) {
  ScriptJson json = Parsed(R"({"m":5})");
  // A valid item would turn the 5 into an array. The refusal has to come before that step, or m
  // would be left as an empty list.
  EXPECT_FALSE(json.AddArrayItem("not json", "m", true));
  EXPECT_EQ(json.ToJson(), R"({"m":5})");
}

// ---- copies -------------------------------------------------------------------

TEST(ScriptJsonCopy, CopiesShareTheEngineUntilOneParses) {
  ScriptJson a = Parsed(R"({"x":1})");
  ScriptJson b = a;
  EXPECT_EQ(a.GetEngine().Get(), b.GetEngine().Get());
  EXPECT_TRUE(b.SetNumber("x", 2));
  EXPECT_EQ(a.GetText("x"), "2");
  // Parse gives b an engine of its own and leaves the shared one to a, which therefore still reads
  // the 2 that b wrote earlier.
  EXPECT_TRUE(b.Parse(R"({"x":3})"));
  EXPECT_NE(a.GetEngine().Get(), b.GetEngine().Get());
  EXPECT_EQ(a.GetText("x"), "2");
  EXPECT_EQ(b.GetText("x"), "3");
}

TEST(ScriptJsonCopy, GetObjectAndGetArrayItemCopyIntoAnOwnEngine) {
  ScriptJson json = Parsed(R"({"o":{"a":[1,2]},"l":[{"k":"v"},3]})");
  ScriptJson o = json.GetObject("o");
  EXPECT_NE(o.GetEngine().Get(), json.GetEngine().Get());
  EXPECT_EQ(o.ToJson(), R"({"a":[1,2]})");
  // Adding a member to the copy must not reach the source, unlike a plain C++ copy, where both
  // objects work on one engine.
  EXPECT_TRUE(o.SetNumber("b", 1));
  EXPECT_EQ(json.GetJson("o"), R"({"a":[1,2]})");

  EXPECT_EQ(json.GetArrayItem(0, "l").GetText("k"), "v");
  EXPECT_EQ(json.GetArrayItem(1, "l").ToJson(), "3");
  EXPECT_EQ(json.GetObject().ToJson(), json.ToJson());

  // Three different causes, a missing member, an index past the end and a refused path, give the
  // same result: an object that can be used but has a null root. ToJson then returns the word
  // null, not an empty text.
  for (const ScriptJson& empty : {json.GetObject("missing"), json.GetArrayItem(9, "l"), json.GetObject("a;b")}) {
    EXPECT_FALSE(empty.Exists());
    EXPECT_EQ(empty.ToJson(), "null");
  }
}

TEST(ScriptJsonCopy, GetObjectOfABackslashValueGivesANullRoot) {
  ScriptJson json = Parsed(R"({"o":{}})");
  ASSERT_TRUE(json.SetText("o.p", "D:\\data"));
  // Its JSON text holds a bare backslash, which is not JSON.
  ScriptJson copy = json.GetObject("o");
  EXPECT_FALSE(copy.Exists());
  EXPECT_EQ(copy.GetType(), 0);
}

// ---- COM pairing ----------------------------------------------------------------

TEST(ScriptJsonCom, EachObjectPairsItsComInitialisation) {
  bool balanced = false;
  bool copy_outlived_original = false;
  // COM initialisation is counted per thread, so a new thread starts from nothing and one call too
  // many or too few shows up at the end.
  test::RunOnNewThread([&] {
    {
      ScriptJson a;
      a.Parse(R"({"x":1})");
      // A second parse on the same object replaces the engine but must not leave a further
      // initialisation open.
      a.Parse(R"({"x":2})");
      ScriptJson b = a;
      ScriptJson c = a.GetObject();
      { ScriptJson d = b; }
      // Allocated with new so that it outlives the originals by a definite order: a and b are
      // overwritten first, then this copy is read, then deleted.
      ScriptJson* kept = new ScriptJson(b);
      a = ScriptJson();
      b = ScriptJson();
      copy_outlived_original = kept->GetText("x") == "2" && c.GetText("x") == "2";
      delete kept;
    }
    // Asked on the same thread and after the inner block, when the destructors of all the objects
    // have run; inside the block their initialisations would still be open.
    balanced = test::ComIsUninitialised();
  });
  EXPECT_TRUE(copy_outlived_original);
  EXPECT_TRUE(balanced);
}

}  // namespace
