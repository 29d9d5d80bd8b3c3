/*
 * Keeps the decoded calls behind one mutex, so that threads adding calls and a thread waiting for
 * one can share the list; calls are only appended, so an index taken earlier stays valid.
 */
#include "call_log.h"

#include <windows.h>

namespace hostsim {

int CallLog::Add(DecodedCall call) {
  std::lock_guard lock(mutex_);
  call.number = static_cast<int>(calls_.size()) + 1;
  calls_.push_back(std::move(call));
  return calls_.back().number;
}

size_t CallLog::Size() const {
  std::lock_guard lock(mutex_);
  return calls_.size();
}

std::vector<DecodedCall> CallLog::From(size_t from) const {
  std::lock_guard lock(mutex_);
  if (from >= calls_.size()) return {};
  return std::vector<DecodedCall>(calls_.begin() + static_cast<std::ptrdiff_t>(from), calls_.end());
}

bool CallLog::WaitFor(size_t from, const std::function<bool(const DecodedCall&)>& match, unsigned long ms) const {
  // Polled: a few milliseconds late at most, and no clock type the GBK
  // build cannot compile.
  const DWORD start = GetTickCount();
  for (size_t checked = from;;) {
    {
      std::lock_guard lock(mutex_);
      for (; checked < calls_.size(); ++checked) {
        // match runs with the mutex held, so it must not call back into this log.
        if (match(calls_[checked])) return true;
      }
    }
    // The unsigned difference stays right when the tick count wraps; with ms 0 the list is still
    // looked through once.
    if (GetTickCount() - start >= ms) return false;
    Sleep(5);
  }
}

}  // namespace hostsim
