// The due time of a timed wait, worked out from its two optional arguments.
//
// amount: how many units (omitted: 0). unit: a code, omitted meaning 0.
//   code 0 millisecond (x1), 1 second (x1000), 2 minute (x60000),
//   3 hour (x3600000), any other code: that many milliseconds per unit.
// Default case: amount omitted and unit 0 (or omitted) set both the amount and
// the multiplier to 18000000, a wait of some ten thousand years.
//
// The due time is amount x multiplier x -10000 in 100-nanosecond intervals,
// the products formed in double precision and truncated toward zero; negative
// means relative to now (the waitable-timer convention), zero or positive an
// absolute time long past. A product too large for 64 bits gives INT64_MIN,
// the longest relative wait.
#pragma once

#include <cstdint>
#include <optional>

int64_t WaitDueTime(std::optional<int64_t> amount, std::optional<int32_t> unit);

// How long a wait with that due time lasts, in whole milliseconds (rounded
// up); 0 for a due time that is not relative.
uint64_t WaitLengthMs(int64_t due_time);
