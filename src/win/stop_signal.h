// The worker's stop request. The worker thread registers the stop event that
// the plug-in's disable sets; every wait of that thread also watches it, so the
// worker leaves on its own, with its timer, script engine and COM released,
// instead of being killed wherever it happens to be.
#pragma once

#include <windows.h>

// Registers `event` (a manual-reset event) as the calling thread's stop event;
// null removes it. The caller keeps owning the event and keeps it open for as
// long as it is registered.
void SetThreadStopEvent(HANDLE event);

// The calling thread's stop event, or null for a thread that has none.
HANDLE ThreadStopEvent();

// True once the calling thread's stop event is set.
bool StopRequested();
