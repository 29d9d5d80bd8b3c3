#include "win/stop_signal.h"

#include <windows.h>

namespace {
thread_local HANDLE t_stop_event = nullptr;
}

void SetThreadStopEvent(void* event) { t_stop_event = static_cast<HANDLE>(event); }

void* ThreadStopEvent() { return t_stop_event; }

bool StopRequested() { return t_stop_event && WaitForSingleObject(t_stop_event, 0) == WAIT_OBJECT_0; }
