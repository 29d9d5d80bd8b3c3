// Start and stop of the plug-in's one background thread, which runs the
// handlers' RunWorker.
//
// A stop does not kill a worker that can still leave by itself: StopWorker
// sets the worker's stop, which every wait of the worker and every host call
// it makes check (win/stop_signal.h), waits up to kStopGraceMs (long enough
// for one slow host call) for the thread to end, and only then terminates it,
// with one line in the host log. Terminating a thread at an arbitrary point
// can leave the process heap's lock or a COM apartment held, which would hang
// the host for good; it stays the last resort for a worker stuck in a host
// call that does not return.
//
// StopWorkerAtUnload serves the detach notification of an unload that came
// without _卸载: there the loader lock is held, and a thread cannot end
// normally (its exit needs that lock), so waiting for the worker to leave
// would never end. Instead the worker is asked to halt at its next halt point,
// where it holds no lock and runs no more of the library's code; once it has
// halted (or after kStopGraceMs) its thread is terminated, and the call
// returns when the thread is gone, so nothing of the library runs after the
// library's objects are released. A start returns only once its new thread
// has entered its routine (or after kStopGraceMs), so an unload after it
// finds a thread it can halt; one that has still not entered (an unload from
// another thread while the start waits), or has finished, is terminated at
// once: there it holds nothing and only waits for the loader lock. A routine that holds something whose
// release takes that lock (a script engine, whose release unloads its DLL)
// can meet an unload while it releases it, and then only the kill ends it:
// Nerevo's worker holds no such thing.
//
// A stop asked on the worker's own thread (the host calling _禁用 or _卸载 from
// inside a host function the worker called) only sets the stop and returns:
// the worker leaves when the host function returns to it. A later stop from
// another thread waits for that as usual, and a start from another thread
// first waits for a leaving worker, then starts a fresh one. A start asked
// on the worker's own thread after such a stop (a disable and an enable
// inside one host call) makes the worker run its routine again, on the same
// thread, once the routine has returned.
//
// Either way the thread's exit code is 0xFFFFFFFF. The caller serialises the
// calls (the shell holds its lifecycle lock). The worker's state is a part of
// the shell's (plugin_state.h: ShellState::worker).
#pragma once

#include <windows.h>

#include <atomic>

#include "shell/plugin_handlers.h"
#include "win/srw_lock.h"
#include "win/stop_signal.h"
#include "win/unique_handle.h"

// What the worker's thread is handed: its handlers and its stop.
class WorkerThreadContext : public WorkerContext {
 public:
  PluginHandlers* handlers = nullptr;
  StopSignal stop;

  HostApi& Host() override;
  bool StopRequested() override;
  bool Wait(std::chrono::milliseconds length) override;
};

// The worker, as the shell keeps it. The functions below use the shell's.
struct WorkerState {
  // Changed only under the shell's lifecycle lock. The context's stop is
  // released only after the thread has ended.
  WorkerThreadContext context;
  UniqueThread thread;
  // Read on any thread without a lock. The worker thread's id, written by the
  // worker itself before it runs anything, so that its own calls into the
  // plug-in know it from its first step; cleared before its handle is closed
  // (after that the id may be reused).
  std::atomic<DWORD> thread_id{0};
  std::atomic<int> terminations{0};
  // A start asked on the worker's own thread after a stop asked there (the
  // host disabled and enabled again inside one host call the worker made):
  // the worker cannot wait for itself to leave, so it runs its routine again
  // on its own thread instead. Its own lock, which the worker takes without
  // the lifecycle lock: every stop withdraws the wish before it asks, under
  // it, so a stop is never lost to the restart's withdrawal of the old one.
  SrwLock restart_lock;
  bool restart = false;  // guarded by restart_lock
};

// How a stop found the worker.
enum class WorkerExit {
  kNone,    // there was no worker thread
  kLeft,    // it left on its own (or halted where asked, at unload)
  kEnded,   // its thread had to be terminated wherever it was
  kAsked,   // asked on its own thread: it leaves when the host returns to it
};

// How long a stopping worker gets to leave (or halt) on its own.
constexpr DWORD kStopGraceMs = 2000;

// The worker's stack reserve, whatever the host's executable asks for its
// threads: room for the script engine's deepest work (parsing and releasing
// JSON nested 512 levels deep).
constexpr SIZE_T kWorkerStackReserve = 4 * 1024 * 1024;

// Starts a worker running `handlers`.RunWorker unless one is already running
// (the running one is kept). `handlers` outlives the worker. False, with one
// line in the host log, when no stop signal or no thread can be had: then
// there is no worker.
bool StartWorker(PluginHandlers& handlers);

// True on the worker's own thread (the host calling in from inside a host
// function the worker called).
bool OnWorkerThread();
// The worker's stop event, set once a stop has been asked of it: on its own
// thread, whoever asked may be waiting for this very thread to leave.
HANDLE WorkerStopEvent();

// Returns only when no worker of this plug-in runs, except when called on
// the worker's own thread (kAsked).
WorkerExit StopWorker();
WorkerExit StopWorkerAtUnload();

// How many worker threads have been terminated in this process.
int WorkerTerminations();

// The exit code of every worker thread.
constexpr unsigned long kWorkerExitCode = 0xFFFFFFFFul;
