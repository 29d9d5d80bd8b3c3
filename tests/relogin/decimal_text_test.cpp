// Decimal texts to numbers: delays (32 bits) and account numbers (64 bits).
#include <gtest/gtest.h>

#include "relogin/decimal_text.h"

namespace {

// A decimal text paired with what each conversion must return. In every row as32 is as64 clamped
// to the 32-bit range, so "3000000000" expects 3000000000 and 2147483647.
struct Case {
  const char* text;
  int64_t as64;
  int32_t as32;
};

TEST(DecimalText, ReadsLikeTheUsualDecimalConversion) {
  // The lowest values are written as a subtraction, -2147483647 - 1, because the minus sign is not
  // part of a literal and 9223372036854775808 alone fits no signed 64-bit type.
  const Case cases[] = {
      {"60", 60, 60},
      {"", 0, 0},
      {"abc", 0, 0},
      {"30s", 30, 30},
      {"  \t42", 42, 42},
      {"\r\n7", 7, 7},
      {"+5", 5, 5},
      {"-5", -5, -5},
      {"- 5", 0, 0},        // the sign must touch the digits
      {"--5", 0, 0},
      {"2.5", 2, 2},
      {"007", 7, 7},
      {" 12 34", 12, 12},
      {"１２", 0, 0},        // full-width digits are not digits
      {"2147483647", 2147483647, 2147483647},
      {"2147483648", 2147483648, 2147483647},      // 32 bits saturate
      {"-2147483648", -2147483648, -2147483647 - 1},
      {"-2147483649", -2147483649, -2147483647 - 1},
      {"3000000000", 3000000000, 2147483647},
      {"9223372036854775807", 9223372036854775807, 2147483647},
      {"9223372036854775808", 9223372036854775807, 2147483647},  // 64 bits saturate
      {"-9223372036854775808", -9223372036854775807 - 1, -2147483647 - 1},
      {"-99999999999999999999999999", -9223372036854775807 - 1, -2147483647 - 1},
      {"99999999999999999999999999999999999999", 9223372036854775807, 2147483647},
  };
  // Both widths are checked for every text, and the text is printed so a failure names its row.
  for (const Case& c : cases) {
    EXPECT_EQ(DecimalToInt64(c.text), c.as64) << c.text;
    EXPECT_EQ(DecimalToInt32(c.text), c.as32) << c.text;
  }
}

}  // namespace
