// Start and stop of the one background thread, the re-login worker.
//
// Stopping never kills a worker that can still leave by itself: StopWorker
// sets the worker's stop event, which every wait of the worker watches, waits
// a short bounded time for the thread to end, and only then terminates it.
// Terminating a thread at an arbitrary point can leave the process heap's lock
// or a COM apartment held, which would hang the host for good. Either way the
// thread's exit code is 0xFFFFFFFF.
#pragma once

#include <windows.h>

// Starts the worker unless one is already running (the running one is kept).
void StartWorker();

// Returns only when no worker of this plug-in runs. Without a worker, nothing.
void StopWorker();

// The running worker's thread handle, or null; it stays owned here.
HANDLE WorkerThreadHandle();

// The exit code of every worker thread.
constexpr unsigned long kWorkerExitCode = 0xFFFFFFFFul;
