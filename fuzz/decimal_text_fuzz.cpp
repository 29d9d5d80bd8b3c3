// Decimal texts: DecimalToInt64 and DecimalToInt32 against the C library's
// strtoll, which reads the same form (leading blanks, an optional sign,
// digits up to the first other character) and saturates at the limits of its
// type; the 32-bit result is that value clamped to 32 bits. A zero byte ends
// the digits like any other non-digit.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "relogin/decimal_text.h"

namespace {

int64_t Strtoll(const std::string& text) {
  // strtoll reads through the first zero byte's terminator only.
  return std::strtoll(text.c_str(), nullptr, 10);
}

// Mostly blanks, signs and digits, so that long numbers come up often.
std::string Shaped(const uint8_t* data, size_t size) {
  static constexpr char kChars[] = " \t\n\v\f\r+-0123456789012345678999999x";
  std::string out;
  for (size_t i = 0; i < size; ++i) out += data[i] < 0xF0 ? kChars[data[i] % (sizeof kChars - 1)] : char(data[i]);
  return out;
}

void Check(const std::string& text) {
  const int64_t want = Strtoll(text);
  FUZZ_CHECK(DecimalToInt64(text) == want);
  FUZZ_CHECK(DecimalToInt32(text) == std::clamp<int64_t>(want, INT32_MIN, INT32_MAX));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(std::string(reinterpret_cast<const char*>(data), size));
  Check(Shaped(data, size));
  return 0;
}
