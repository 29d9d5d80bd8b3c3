// Numbers at the edges of what the engine's literal reader can take, read
// through the real engine: each comes back as its value (the engine's own
// precision aside, which is a unit in the last place), none hangs the reader,
// and none costs Parse more than the evaluation of an ordinary text of the
// same size does.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "script/json_literal.h"
#include "script_test_support.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();

double ValueOf(const std::string& literal) { return test::CorrectlyRounded(literal); }

std::string Shown(double value) {
  char text[40];
  *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
  return std::string(text) + (std::signbit(value) ? " (sign set)" : "");
}

// Equal, or (when `ulp` allows it) one unit in the last place apart, with the
// same sign; infinities and zeros only ever equal.
bool Near(double got, double want, bool ulp) {
  if (std::memcmp(&got, &want, sizeof got) == 0) return true;
  if (!ulp || std::isinf(want) || want == 0 || std::signbit(got) != std::signbit(want)) return false;
  return std::nextafter(want, kInf) == got || std::nextafter(want, -kInf) == got;
}

struct NumberCase {
  std::string literal;
  bool ulp;  // an ordinary literal: the engine's own last-digit precision applies
};

double ParsedNumber(const std::string& literal) {
  ScriptJson json;
  EXPECT_TRUE(json.Parse("[" + literal + "]")) << literal.substr(0, 60);
  return json.GetNumber("[0]");
}

TEST(ScriptJsonNumbers, EachReadsAsItsValue) {
  const std::string thousand_digits(1000, '7');
  const NumberCase cases[] = {
      // Exponents past 2^31: the reader would never return.
      {"1e2147483700", false}, {"1e3000000000", false}, {"1e-3000000000", false}, {"-1e3000000000", false},
      {thousand_digits + "e2147483700", false}, {thousand_digits + "e-3000000000", false},
      {"0.0e3000000000", false}, {"1e0000000000000000000001", false},
      // Just below: the reader wraps the exponent around.
      {"1e2147483649", false}, {"1e-2147483648", false}, {"1e2147483648", false}, {"1e-2147483649", false},
      // A zero scaled past 10^308 reads as NaN, a scale below 10^-308 as 0.
      {"0.0e400", false}, {"-0.0e400", false}, {"2.3e-308", false}, {"2.2250738585072014e-308", false},
      {"2.2250738585072011e-308", false}, {"5e-324", false}, {"-5e-324", false}, {"4.9406564584124654e-324", false},
      {"1e-309", false}, {"1.5e-308", false}, {"1e-320", false}, {"1.2345678901234567e-300", false},
      {"-7.291e-310", false}, {"3e-324", false}, {"2e-324", false}, {"1e-400", false}, {"-1e-400", false},
      // Overflow, and the largest double written past its shortest form.
      {"1e400", false}, {"-1e400", false}, {"1.7976931348623158e308", false}, {"1.8e308", false},
      {"179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792", false},
      // Mantissas longer than a double holds, with scales that cancel.
      {"1" + std::string(400, '0') + "e-400", false}, {"0." + std::string(400, '0') + "25e401", false},
      {"-" + std::string(400, '9'), false}, {"123456789012345678901234567890", true},
      {"0.1000000000000000055511151231257827021181583404541015625", true},
      // Ordinary numbers, as the engine reads them itself.
      {"1.5", true}, {"-0.25", true}, {"1e22", false}, {"1.5e1", false}, {"123", false}, {"9007199254740993", false},
      {"1e308", true}, {"1.7976931348623157e308", true}, {"1e-308", true}, {"3e-308", true},
      // Zeros keep their sign.
      {"0", false}, {"-0", false}, {"-0.0", false}, {"-0e5", false}, {"-0E-3", false}, {"0e5", false},
  };
  for (const auto& [literal, ulp] : cases) {
    const double want = ValueOf(literal);
    const double got = ParsedNumber(literal);
    EXPECT_TRUE(Near(got, want, ulp)) << literal.substr(0, 60) << ": " << Shown(got) << ", not " << Shown(want);
  }
  EXPECT_EQ(ParsedNumber("1e400"), kInf);
  EXPECT_EQ(ParsedNumber("1.7976931348623158e308"), kMax);
  EXPECT_EQ(ParsedNumber("5e-324"), std::numeric_limits<double>::denorm_min());
  EXPECT_TRUE(std::signbit(ParsedNumber("-0")));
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

// The values reach every reading: the texts the engine writes for them.
TEST(ScriptJsonNumbers, TextsAndJsonShowTheValues) {
  ScriptJson json;
  ASSERT_TRUE(json.Parse("{\"a\":[1e2147483700,-1e-3000000000,2.3e-308,0.0e400,5e-324],\"b\":1}"));
  EXPECT_EQ(json.GetText("a"), "Infinity,0,2.3E-308,0,4.94065645841247E-324");
  EXPECT_EQ(json.GetType("a[3]"), kJsonNumber);
  EXPECT_EQ(json.GetNumber("b"), 1);
  // Nothing of the hand-over shows in the value.
  EXPECT_EQ(json.GetMemberNames(), 2);
}

TEST(ScriptJsonNumbers, NegativeZeroReadsAsNegativeZero) {
  for (const char* text : {"[-0]", "[-0.0]", "[-0e5]", "{\"x\":-0}"}) {
    ScriptJson json;
    ASSERT_TRUE(json.Parse(text));
    const double number = json.GetNumber(text[0] == '[' ? "[0]" : "x");
    EXPECT_EQ(number, 0) << text;
    EXPECT_TRUE(std::signbit(number)) << text;
  }
  ScriptJson json;
  ASSERT_TRUE(json.Parse("{\"p\":0,\"t\":\"-0\",\"l\":false}"));
  EXPECT_FALSE(std::signbit(json.GetNumber("p")));
  EXPECT_TRUE(std::signbit(json.GetNumber("t")));  // a text holding a decimal number
  EXPECT_FALSE(std::signbit(json.GetNumber("l")));
  EXPECT_EQ(json.GetText("p"), "0");
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// The fastest of three Parses of `text`, in seconds; it must succeed.
double ParseTime(const GbkText& text) {
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    ScriptJson json;
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    const bool parsed = json.Parse(text);
    QueryPerformanceCounter(&b);
    EXPECT_TRUE(parsed);
    best = std::min(best, Seconds(a, b));
  }
  return best;
}

// A list of `item`s of about `size` bytes.
GbkText ListOf(const std::string& item, size_t size) {
  GbkText text = "[";
  while (text.size() + item.size() + 1 < size) text += item + ",";
  text += item + "]";
  return text;
}

// The worst texts for the numbers' hand-over, against ordinary texts of the
// same size (an account list, a list of plain numbers, the densest list of
// one-digit numbers): no Parse of theirs may take longer than the slowest
// ordinary one's (which is the engine's evaluation plus the check), with
// room for the measurement's noise.
TEST(ScriptJsonNumbers, WorstNumberTextsParseNoSlowerThanOrdinaryTexts) {
  constexpr size_t kSize = 512 * 1024;
  const GbkText worst[] = {
      "[" + std::string(kSize - 20, '7') + "e-3000000000]",
      ListOf("1e2147483700", kSize),
      ListOf("5e-324", kSize),
      ListOf("-2.2250738585072011e-308", kSize),
      ListOf("1" + std::string(330, '0') + "e-330", kSize),
      ListOf("0.0e400", kSize),
  };
  GbkText accounts = "{";
  for (int i = 0; accounts.size() < kSize - 60; ++i) {
    accounts += (i ? ",\"" : "\"") + std::to_string(100000 + i) + "\":{\"附加信息\":\"在线\",\"n\":" +
                std::to_string(i) + "}";
  }
  accounts += "}";
  const double ordinary =
      std::max({ParseTime(accounts), ParseTime(ListOf("1234.5678", kSize)), ParseTime(ListOf("1", kSize))});
  for (const GbkText& text : worst) {
    const double seconds = ParseTime(text);

    printf("  %-30s %zu bytes: %.1f ms, %.2f of an ordinary text's %.1f ms\n", text.substr(0, 30).c_str(),
           text.size(), seconds * 1000, seconds / ordinary, ordinary * 1000);
    EXPECT_LE(seconds, ordinary * 1.5) << text.substr(0, 40);
  }
}

}  // namespace
