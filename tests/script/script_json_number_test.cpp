// Numbers at the edges of what the engine's literal reader can take, read
// through the real engine: each comes back as exactly its correctly rounded
// value, none hangs the reader, and none costs Parse more than the
// evaluation of an ordinary text of the same size does.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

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

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

double ParsedNumber(const std::string& literal) {
  ScriptJson json;
  EXPECT_TRUE(json.Parse("[" + literal + "]")) << literal.substr(0, 60);
  return json.GetNumber("[0]");
}

TEST(ScriptJsonNumbers, EachReadsAsItsValue) {
  const std::string thousand_digits(1000, '7');
  const std::string cases[] = {
      // Exponents past 2^31: the reader would never return.
      "1e2147483700", "1e3000000000", "1e-3000000000", "-1e3000000000",
      thousand_digits + "e2147483700", thousand_digits + "e-3000000000",
      "0.0e3000000000", "1e0000000000000000000001",
      // Just below: the reader wraps the exponent around.
      "1e2147483649", "1e-2147483648", "1e2147483648", "1e-2147483649",
      // A zero scaled past 10^308 reads as NaN, a scale below 10^-308 as 0.
      "0.0e400", "-0.0e400", "2.3e-308", "2.2250738585072014e-308",
      "2.2250738585072011e-308", "5e-324", "-5e-324", "4.9406564584124654e-324",
      "1e-309", "1.5e-308", "1e-320", "1.2345678901234567e-300",
      "-7.291e-310", "3e-324", "2e-324", "1e-400", "-1e-400",
      // Overflow, and the largest double written past its shortest form.
      "1e400", "-1e400", "1.7976931348623158e308", "1.8e308",
      "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792",
      // Mantissas longer than a double holds, with scales that cancel.
      "1" + std::string(400, '0') + "e-400", "0." + std::string(400, '0') + "25e401",
      "-" + std::string(400, '9'), "123456789012345678901234567890",
      "0.1000000000000000055511151231257827021181583404541015625",
      // Ordinary numbers: the engine's own reader is a unit off for some.
      "1.5", "-0.25", "1e22", "1.5e1", "123", "9007199254740993",
      "1e308", "1.7976931348623157e308", "1e-308", "3e-308",
      // Zeros keep their sign.
      "0", "-0", "-0.0", "-0e5", "-0E-3", "0e5",
  };
  for (const std::string& literal : cases) {
    const double want = ValueOf(literal);
    const double got = ParsedNumber(literal);
    EXPECT_TRUE(SameBits(got, want)) << literal.substr(0, 60) << ": " << Shown(got) << ", not " << Shown(want);
  }
  EXPECT_EQ(ParsedNumber("1e400"), kInf);
  EXPECT_EQ(ParsedNumber("1.7976931348623158e308"), kMax);
  EXPECT_EQ(ParsedNumber("5e-324"), std::numeric_limits<double>::denorm_min());
  EXPECT_TRUE(std::signbit(ParsedNumber("-0")));
}

// The values reach every reading: the shortest texts of them (the infinity
// as its name).
TEST(ScriptJsonNumbers, TextsAndJsonShowTheValues) {
  ScriptJson json;
  ASSERT_TRUE(json.Parse("{\"a\":[1e2147483700,-1e-3000000000,2.3e-308,0.0e400,5e-324],\"b\":1}"));
  EXPECT_EQ(json.GetText("a"), "Infinity,0,2.3e-308,0,5e-324");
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
