// The worker's stop request. The worker thread registers the stop event that
// the plug-in's disable sets; every wait of that thread and every host call it
// makes checks it, so the worker leaves on its own, with its timer, script
// engine and COM released, instead of being killed wherever it happens to be.
//
// A stop can also ask the thread to halt where it stands: when the library is
// unloaded without the worker stopped first, the worker may not run on into
// code that is about to be unmapped, and its thread cannot end normally while
// the unloading thread holds the loader lock. Halting is a step of its own,
// HaltIfAsked, taken at the thread's halt points: the end of every wait, the
// start and the end of every host call, and the end of the worker's routine.
// Each sits where the thread holds no lock of the plug-in's and is inside no
// call of the system or the host. StopRequested only answers.
//
// Two moments of a thread's life have no halt point and yet need no wait:
// before it enters its routine (a new thread first passes the loader, which
// the unloading thread holds, so it may never get there) and after it has
// finished (its exit, too, waits for the loader). Enter and Finish mark them,
// so a halt asked then is answered at once: a thread that had not entered
// never will, and one that has finished runs nothing of the library's that
// matters.
//
// The registration uses a system thread-local slot, not a C++ thread_local:
// a host thread that only asks (StopRequested is false for it) leaves nothing
// behind when it ends.
#pragma once

#include <windows.h>

#include <atomic>

#include "win/unique_handle.h"

// A stop request and its halt variant, shared by the thread that asks and
// the worker that checks.
class StopSignal {
 public:
  // False when an event cannot be made: then there is no way to stop a
  // worker, so none may start.
  bool Create() noexcept;
  HANDLE Event() const noexcept { return stop_.Get(); }

  // The worker leaves at its next check.
  void Request() noexcept;
  // Withdraws a request the worker has not yet acted on (not a halt).
  void Withdraw() noexcept;
  // The worker halts at its next check. Waits at most `timeout_ms` until it
  // has halted or `thread` has ended; true when one of them happened.
  bool RequestHalt(HANDLE thread, DWORD timeout_ms) noexcept;

  // On the worker's thread: first thing, false when a halt came before it
  // (then it must only Halt); last thing, once it runs nothing more.
  bool Enter() noexcept;
  void Finish() noexcept;
  // On the starting thread: waits at most `timeout_ms` until the worker has
  // entered its routine or `thread` has ended; true when one of them happened.
  bool WaitEntered(HANDLE thread, DWORD timeout_ms) const noexcept;

  // Used by HaltIfAsked on the worker's thread.
  [[noreturn]] void Halt() noexcept;
  bool HaltRequested() const noexcept { return halt_.load(); }

 private:
  UniqueEvent stop_;
  UniqueEvent halted_;
  UniqueEvent entered_;
  std::atomic<bool> halt_{false};
  enum Phase { kFresh, kEntered, kBarred };
  std::atomic<int> phase_{kFresh};
};

// Registers `signal` as the calling thread's stop request (null removes it).
// The caller keeps it alive for as long as it is registered. False when the
// system has no thread-local slot for it.
bool SetThreadStopSignal(StopSignal* signal);

// Registers a plain stop event (no halt) for the calling thread; null removes
// it. The caller keeps the event open for as long as it is registered.
void SetThreadStopEvent(HANDLE event);

// The calling thread's stop event, or null for a thread that has none.
HANDLE ThreadStopEvent();

// True once the calling thread's stop is requested; a pure query.
bool StopRequested();

// A halt point: a thread that a stop asked to halt reports that it has halted
// and does not return from here (it sleeps until its thread is ended); any
// other thread returns at once.
void HaltIfAsked();
