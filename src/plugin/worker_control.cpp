#include "plugin/worker_control.h"

#include <windows.h>

#include <mutex>

#include "plugin/plugin_state.h"
#include "relogin/relogin_worker.h"
#include "win/stop_signal.h"

namespace {

// How long a stopping worker gets to leave on its own before it is terminated.
constexpr DWORD kStopGraceMs = 400;

std::mutex g_mutex;  // the host may call enable and disable from several threads
HANDLE g_thread = nullptr;
HANDLE g_stop = nullptr;

DWORD WINAPI WorkerMain(void* stop_event) {
  SetThreadStopEvent(stop_event);
  RunReloginWorker(Host());
  SetThreadStopEvent(nullptr);
  return kWorkerExitCode;
}

bool Running(HANDLE thread) { return thread && WaitForSingleObject(thread, 0) == WAIT_TIMEOUT; }

void StopLocked() {
  if (!g_thread) return;
  SetEvent(g_stop);
  if (WaitForSingleObject(g_thread, kStopGraceMs) != WAIT_OBJECT_0) {
    TerminateThread(g_thread, kWorkerExitCode);
    WaitForSingleObject(g_thread, INFINITE);
  }
  CloseHandle(g_thread);
  CloseHandle(g_stop);
  g_thread = nullptr;
  g_stop = nullptr;
}

}  // namespace

void StartWorker() {
  std::lock_guard lock(g_mutex);
  if (Running(g_thread)) return;
  StopLocked();  // a worker that ended by itself: release its handles
  g_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  g_thread = CreateThread(nullptr, 0, WorkerMain, g_stop, 0, nullptr);
  if (!g_thread) {
    CloseHandle(g_stop);
    g_stop = nullptr;
  }
}

void StopWorker() {
  std::lock_guard lock(g_mutex);
  StopLocked();
}

void* WorkerThreadHandle() {
  std::lock_guard lock(g_mutex);
  return g_thread;
}
