#include "win/wait_due_time.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kDefaultWait = 18000000.0;
constexpr double kTwoTo63 = 9223372036854775808.0;

double Multiplier(int32_t unit) {
  switch (unit) {
    case 0: return 1.0;
    case 1: return 1000.0;
    case 2: return 60000.0;
    case 3: return 3600000.0;
    default: return static_cast<double>(unit);
  }
}

}  // namespace

int64_t WaitDueTime(std::optional<int64_t> amount, std::optional<int32_t> unit) {
  const int32_t code = unit.value_or(0);
  double a, m;
  if (!amount && code == 0) {
    a = kDefaultWait;
    m = kDefaultWait;
  } else {
    a = static_cast<double>(amount.value_or(0));
    m = Multiplier(code);
  }
  // Each product is stored as a double: on a 32-bit build the x87 unit would
  // otherwise keep it in a wider register and round differently.
  volatile double product = a * m;
  volatile double due_value = product * -10000.0;
  const double due = due_value;
  // -2^63 is the one value at the edge that still fits.
  if (!(due >= -kTwoTo63 && due < kTwoTo63)) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(due);  // truncates toward zero
}

uint64_t WaitLengthMs(int64_t due_time) {
  if (due_time >= 0) return 0;
  // Negated in unsigned arithmetic: -INT64_MIN does not fit a signed value.
  const uint64_t ticks = 0 - static_cast<uint64_t>(due_time);
  return ticks / 10000 + (ticks % 10000 != 0);
}
