#include "win/timed_wait.h"

#include <windows.h>

#include <algorithm>

#include "win/message_pump.h"
#include "win/stop_signal.h"
#include "win/unique_handle.h"
#include "win/wait_due_time.h"

namespace {

// Keyboard, mouse move, mouse button, posted message, timer, paint, sent
// message and hot key; raw input is not taken.
constexpr DWORD kWakeMask = 0xFF;

// The unit code of a wait measured in milliseconds.
constexpr int32_t kMillisecondUnit = 0;

// The longest single timeout handed to the system (below INFINITE).
constexpr uint64_t kLongestSlice = 0x7FFFFFFF;

// Used when no timer can be created or armed, or waiting on it fails: a wait of
// the same length on the tick counter that still serves the thread's messages
// and its stop event. `start` is the tick count the wait began at.
void WaitWithoutTimer(uint64_t length_ms, uint64_t start, HANDLE stop) {
  const DWORD count = stop ? 1 : 0;
  const uint64_t deadline = start + std::min<uint64_t>(length_ms, UINT64_MAX - start);
  for (;;) {
    const uint64_t now = GetTickCount64();
    if (now >= deadline) return;
    const DWORD slice = static_cast<DWORD>(std::min(deadline - now, kLongestSlice));
    const DWORD r = MsgWaitForMultipleObjects(count, stop ? &stop : nullptr, FALSE, slice, kWakeMask);
    if (r == WAIT_OBJECT_0 + count) {
      DispatchPendingMessages();
    } else if (r == WAIT_OBJECT_0 && stop) {
      return;
    } else if (r == WAIT_FAILED) {
      // Not even that: sleep out the slice (still ending early on a stop).
      if (!stop || WaitForSingleObject(stop, slice) == WAIT_FAILED) Sleep(slice);
      if (StopRequested()) return;
    }
  }
}

void WaitFor(std::optional<int64_t> amount, std::optional<int32_t> unit) {
  const uint64_t start = GetTickCount64();
  const int64_t due_time = WaitDueTime(amount, unit);
  const HANDLE stop = ThreadStopEvent();
  if (StopRequested()) return;

  const UniqueKernelHandle timer(CreateWaitableTimerA(nullptr, FALSE, nullptr));
  LARGE_INTEGER due;
  due.QuadPart = due_time;
  if (!timer || !SetWaitableTimer(timer.Get(), &due, 0, nullptr, nullptr, FALSE)) {
    WaitWithoutTimer(WaitLengthMs(due_time), start, stop);
    return;
  }

  const HANDLE handles[2] = {timer.Get(), stop};
  const DWORD count = stop ? 2 : 1;
  for (;;) {
    const DWORD r = MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, kWakeMask);
    if (r == WAIT_OBJECT_0) break;                 // the timer fired
    if (stop && r == WAIT_OBJECT_0 + 1) break;     // the thread is asked to stop
    if (r == WAIT_FAILED) {
      WaitWithoutTimer(WaitLengthMs(due_time), start, stop);
      break;
    }
    DispatchPendingMessages();
  }
}

}  // namespace

bool TimedWait(std::optional<int64_t> amount, std::optional<int32_t> unit) {
  WaitFor(amount, unit);
  HaltIfAsked();
  return true;
}

bool WaitUnlessStopped(std::chrono::milliseconds length) {
  WaitFor(length.count(), kMillisecondUnit);
  HaltIfAsked();
  return !StopRequested();
}
