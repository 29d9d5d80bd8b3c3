// The interval clock: it moves forward with the time that passes.
#include <gtest/gtest.h>

#include <windows.h>

#include "win/monotonic_clock.h"

namespace {

TEST(MonotonicClock, NeverGoesBackAndCountsASleep) {
  const std::chrono::milliseconds start = MonotonicNow();
  std::chrono::milliseconds last = start;
  for (int i = 0; i < 1000; ++i) {
    const std::chrono::milliseconds now = MonotonicNow();
    EXPECT_GE(now, last);
    last = now;
  }
  Sleep(200);
  // The tick moves in steps of up to 16 ms; the sleep lasts at least 200 ms.
  const std::chrono::milliseconds slept = MonotonicNow() - start;
  EXPECT_GE(slept.count(), 180);
  EXPECT_LT(slept.count(), 60000);
}

}  // namespace
