// Every host call of a scenario run, decoded, numbered from 1 in the order
// the calls were made, on whichever thread the plug-in made them. The
// expectations of a scenario look at the calls from a start (the run's first
// call, or the first after forget-calls) on, and may wait for one to come.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "decoded_call.h"

namespace hostsim {

class CallLog {
 public:
  // Numbers and keeps the call; returns the number.
  int Add(DecodedCall call);
  size_t Size() const;
  // The calls from index `from` (0: the first) on.
  std::vector<DecodedCall> From(size_t from) const;
  // Waits at most `ms` milliseconds until a call from `from` on satisfies
  // `match`; true when one does.
  bool WaitFor(size_t from, const std::function<bool(const DecodedCall&)>& match, unsigned long ms) const;

 private:
  mutable std::mutex mutex_;
  std::vector<DecodedCall> calls_;
};

}  // namespace hostsim
