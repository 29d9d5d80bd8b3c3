#include "relogin/decimal_text.h"

#include <limits>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The magnitude sticks just above `limit` once it passes it, so no digit run,
// however long, can overflow.
template <typename Int>
Int ParseDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const uint64_t max_positive = static_cast<uint64_t>(std::numeric_limits<Int>::max());
  const uint64_t limit = negative ? max_positive + 1 : max_positive;
  uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    magnitude = magnitude > (limit - digit) / 10 ? limit + 1 : magnitude * 10 + digit;
  }
  if (magnitude > limit) magnitude = limit;
  if (!negative) return static_cast<Int>(magnitude);
  // -magnitude, formed so that the minimum (which has no positive twin) fits.
  return magnitude == 0 ? 0 : static_cast<Int>(-static_cast<Int>(magnitude - 1) - 1);
}

}  // namespace

int64_t DecimalToInt64(std::string_view text) { return ParseDecimal<int64_t>(text); }
int32_t DecimalToInt32(std::string_view text) { return ParseDecimal<int32_t>(text); }
