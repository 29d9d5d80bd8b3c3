#include "plugin/worker_control.h"

#include <windows.h>

#include <mutex>

#include "plugin/plugin_state.h"
#include "relogin/relogin_worker.h"
#include "win/stop_signal.h"
#include "win/unique_handle.h"

namespace {

// How long a stopping worker gets to leave on its own before it is terminated.
constexpr DWORD kStopGraceMs = 400;

std::mutex g_mutex;  // the host may call enable and disable from several threads
UniqueThread g_thread;
UniqueEvent g_stop;  // closed only after the thread has ended

DWORD WINAPI WorkerMain(void* stop_event) {
  SetThreadStopEvent(static_cast<HANDLE>(stop_event));
  RunReloginWorker(Host());
  SetThreadStopEvent(nullptr);
  return kWorkerExitCode;
}

bool Running(const UniqueThread& thread) { return thread && WaitForSingleObject(thread.Get(), 0) == WAIT_TIMEOUT; }

void StopLocked() {
  if (!g_thread) return;
  SetEvent(g_stop.Get());
  if (WaitForSingleObject(g_thread.Get(), kStopGraceMs) != WAIT_OBJECT_0) {
    TerminateThread(g_thread.Get(), kWorkerExitCode);
    WaitForSingleObject(g_thread.Get(), INFINITE);
  }
  g_thread.Reset();
  g_stop.Reset();
}

}  // namespace

void StartWorker() {
  std::lock_guard lock(g_mutex);
  if (Running(g_thread)) return;
  StopLocked();  // a worker that ended by itself: release its handles
  g_stop.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  g_thread.Reset(CreateThread(nullptr, 0, WorkerMain, g_stop.Get(), 0, nullptr));
  if (!g_thread) g_stop.Reset();
}

void StopWorker() {
  std::lock_guard lock(g_mutex);
  StopLocked();
}

HANDLE WorkerThreadHandle() {
  std::lock_guard lock(g_mutex);
  return g_thread.Get();
}
