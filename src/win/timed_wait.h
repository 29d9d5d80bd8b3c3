// TimedWait blocks the calling thread for a given time while it keeps
// dispatching the thread's window messages (see message_pump.h), so a thread
// that owns windows or single-threaded COM objects stays responsive. Time is
// measured by a waitable timer, so message traffic neither stretches nor
// shortens the wait. The arguments and the due time are those of
// wait_due_time.h; the result is always true.
//
// A thread with a stop event (stop_signal.h) also watches it: once the event is
// set, the wait ends at once, and so does every later wait of that thread.
// The end of every wait is a halt point (HaltIfAsked).
#pragma once

#include <cstdint>
#include <optional>

#include "base/durations.h"

bool TimedWait(std::optional<int64_t> amount = std::nullopt, std::optional<int32_t> unit = std::nullopt);

// The worker's wait: `length` (nothing when it is 0 or less) the same way,
// answering whether the thread may go on: false once its stop is requested
// (the wait then ended early or never began), true when the time ran out.
bool WaitUnlessStopped(std::chrono::milliseconds length);
