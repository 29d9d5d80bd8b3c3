#include "shell/lifecycle.h"

bool Lifecycle::Create() noexcept {
  free_.Reset(CreateEventA(nullptr, FALSE, TRUE, nullptr));
  return static_cast<bool>(free_);
}

void Lifecycle::Take() noexcept { WaitForSingleObject(free_.Get(), INFINITE); }

bool Lifecycle::TakeUnless(HANDLE stop) noexcept {
  // Both set: the lock (the first handle) is taken.
  const HANDLE handles[] = {free_.Get(), stop};
  return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0;
}

void Lifecycle::Give() noexcept { SetEvent(free_.Get()); }
