#include "win/stop_signal.h"

namespace {
thread_local HANDLE t_stop_event = nullptr;
}

void SetThreadStopEvent(HANDLE event) { t_stop_event = event; }

HANDLE ThreadStopEvent() { return t_stop_event; }

bool StopRequested() { return t_stop_event && WaitForSingleObject(t_stop_event, 0) == WAIT_OBJECT_0; }
