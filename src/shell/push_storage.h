// The pushes' scratch storage (events/push_scratch.h), kept by the shell from
// push to push. A push takes a scratch for as long as it runs (its handler
// included) and gives it back; a push that finds none kept gets a fresh one.
// Pushes come on any host thread, several at once, and again from inside a
// handler (which may call the host, which may push): each holds a scratch of
// its own, so none sees another's record.
//
// Bounded: at most kKeptScratches are kept, each trimmed to kKeptBytes when
// it comes back (a scratch over it keeps nothing, so a huge push's blocks go
// at once); one made when all of them were taken is freed on return. The
// kept ones are freed at unload.
#pragma once

#include <cstddef>

#include "events/push_scratch.h"

inline constexpr size_t kKeptScratches = 4;
inline constexpr size_t kKeptBytes = size_t{2} << 20;

struct PushSlot;

// A scratch for the life of the object. Throws std::bad_alloc when none was
// kept and none can be made.
class PushStorage {
 public:
  PushStorage();
  ~PushStorage();
  PushStorage(const PushStorage&) = delete;
  PushStorage& operator=(const PushStorage&) = delete;

  PushScratch& operator*() const { return *scratch_; }
  PushScratch* operator->() const { return scratch_; }

 private:
  PushSlot* slot_;  // null: a scratch of its own
  PushScratch* scratch_;
};

// Frees every kept scratch: at unload, when no push runs any more.
void ReleasePushStorage() noexcept;

// The scratches kept, and the bytes they hold: for the tests.
size_t KeptPushScratches() noexcept;
size_t KeptPushBytes() noexcept;
