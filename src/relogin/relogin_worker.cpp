#include "relogin/relogin_worker.h"

#include <windows.h>

#include "relogin/stop_signal.h"

void RunReloginWorker() {
  if (HANDLE stop = ThreadStopEvent()) WaitForSingleObject(stop, INFINITE);
}
