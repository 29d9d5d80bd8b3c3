// The time since the system started, for measuring intervals.
//
// Over GetTickCount64: it never goes back, is not moved by a change of the
// system time, and counts whole milliseconds (in steps of the system tick,
// 10 to 16 ms). Use it rather than std::chrono's clocks: the static threading
// runtime's clock code behind those brings imports of the system-time setter
// into the DLL, though nothing here sets the time.
#pragma once

#include "base/durations.h"

std::chrono::milliseconds MonotonicNow();
