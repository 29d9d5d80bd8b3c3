#include "win/monotonic_clock.h"

#include <windows.h>

std::chrono::milliseconds MonotonicNow() { return std::chrono::milliseconds(GetTickCount64()); }
