// Due times and lengths of timed waits: the unit table, the default case and
// the overflow rule.
#include <gtest/gtest.h>

#include <limits>

#include "win/wait_due_time.h"

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

struct DueCase {
  std::optional<int64_t> amount;
  std::optional<int32_t> unit;
  int64_t due;
};

TEST(WaitDueTime, FollowsTheUnitTable) {
  const DueCase cases[] = {
      {100, 0, -1000000},                    // milliseconds
      {100, std::nullopt, -1000000},         // unit omitted: milliseconds
      {3, 1, -30000000},                     // seconds
      {2, 2, -1200000000},                   // minutes
      {1, 3, -36000000000},                  // hours
      {5, 7, -350000},                       // any other code: ms per unit
      {5, -7, 350000},                       // ... even a negative one
      {0, 1, 0},                             // zero: a time long past
      {0, 0, 0},
      {-3, 1, 30000000},                     // negative: also long past
      {std::nullopt, 1, 0},                  // amount omitted, unit given
      {std::nullopt, 2, 0},
      {std::nullopt, std::nullopt, -3240000000000000000},  // default case
      {std::nullopt, 0, -3240000000000000000},
      {kMax, 3, kMin},                       // too long for 64 bits
      {kMax, 0, kMin},
      {-kMax, 3, kMin},                      // too far the other way, too
      {922337203685477, 0, -9223372036854769664},  // fits; rounded as a double
  };
  for (const DueCase& c : cases) {
    EXPECT_EQ(WaitDueTime(c.amount, c.unit), c.due)
        << (c.amount ? std::to_string(*c.amount) : "omitted") << " x unit "
        << (c.unit ? std::to_string(*c.unit) : "omitted");
  }
}

TEST(WaitDueTime, LengthRoundsUpAndIgnoresTimesInThePast) {
  EXPECT_EQ(WaitLengthMs(-1000000), 100u);
  EXPECT_EQ(WaitLengthMs(-1), 1u);
  EXPECT_EQ(WaitLengthMs(-10001), 2u);
  EXPECT_EQ(WaitLengthMs(0), 0u);
  EXPECT_EQ(WaitLengthMs(30000000), 0u);
  EXPECT_EQ(WaitLengthMs(kMin), 922337203685478u);
}

}  // namespace
