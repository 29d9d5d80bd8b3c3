// The lifecycle lock: _启用, _禁用, _卸载 and the detach of an unload take it,
// one at a time. A kernel event, set while the lock is free (auto-reset: a
// wait that returns has taken it), so that a caller on the worker's own
// thread can wait for the lock and for that worker's stop at once, instead of
// trying the lock over and over.
//
// On the worker's own thread (the host calling in from inside a host function
// the worker called) a host thread may hold the lock while it waits for this
// very worker to leave, or to replace it; waiting for the lock alone there
// would keep the worker in until that wait gives up and ends the thread. So
// there the lock is waited for together with the worker's stop: when the stop
// comes first, the holder is stopping this worker (a disable) or waiting to
// replace it (an enable), and the call counts as made just before that.
#pragma once

#include <windows.h>

#include "win/unique_handle.h"

class Lifecycle {
 public:
  // False when no event can be had: then the library cannot load.
  bool Create() noexcept;

  // Takes the lock, however long that takes.
  void Take() noexcept;
  // Takes the lock, or gives up (false) as soon as `stop` is set.
  bool TakeUnless(HANDLE stop) noexcept;
  void Give() noexcept;

 private:
  UniqueEvent free_;
};
