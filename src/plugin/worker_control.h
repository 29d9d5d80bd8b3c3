// Start and stop of the plug-in's one background thread, which runs the
// handlers' RunWorker.
//
// Stopping never kills a worker that can still leave by itself: StopWorker
// sets the worker's stop event, which every wait of the worker watches, waits
// a short bounded time for the thread to end, and only then terminates it.
// Terminating a thread at an arbitrary point can leave the process heap's lock
// or a COM apartment held, which would hang the host for good. Either way the
// thread's exit code is 0xFFFFFFFF.
//
// The caller serialises the calls (the shell holds its lifecycle lock).
#pragma once

#include <windows.h>

class PluginHandlers;

// Starts a worker running `handlers`.RunWorker unless one is already running
// (the running one is kept). `handlers` outlives the worker.
void StartWorker(PluginHandlers& handlers);

// Returns only when no worker of this plug-in runs. Without a worker, nothing.
void StopWorker();

// The exit code of every worker thread.
constexpr unsigned long kWorkerExitCode = 0xFFFFFFFFul;
