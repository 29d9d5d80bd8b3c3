#include "plugin/worker_control.h"

#include "plugin/plugin_handlers.h"
#include "plugin/plugin_state.h"
#include "relogin/timed_wait.h"
#include "win/stop_signal.h"
#include "win/unique_handle.h"

namespace {

// How long a stopping worker gets to leave on its own before it is terminated.
constexpr DWORD kStopGraceMs = 400;

// What the worker's thread is handed: its handlers and its stop.
class ThreadContext : public WorkerContext {
 public:
  PluginHandlers* handlers = nullptr;
  UniqueEvent stop;

  HostApi& Host() override { return ::Host(); }
  bool StopRequested() override { return ::StopRequested(); }
  bool Wait(int64_t amount, int32_t unit) override {
    TimedWait(amount, unit);
    return !::StopRequested();
  }
};

ThreadContext g_context;  // its stop event is closed only after the thread has ended
UniqueThread g_thread;

DWORD WINAPI WorkerMain(void* context) {
  auto* worker = static_cast<ThreadContext*>(context);
  SetThreadStopEvent(worker->stop.Get());
  worker->handlers->RunWorker(*worker);
  SetThreadStopEvent(nullptr);
  return kWorkerExitCode;
}

bool Running(const UniqueThread& thread) { return thread && WaitForSingleObject(thread.Get(), 0) == WAIT_TIMEOUT; }

}  // namespace

void StartWorker(PluginHandlers& handlers) {
  if (Running(g_thread)) return;
  StopWorker();  // a worker that ended by itself: release its handles
  g_context.handlers = &handlers;
  g_context.stop.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  g_thread.Reset(CreateThread(nullptr, 0, WorkerMain, &g_context, 0, nullptr));
  if (!g_thread) g_context.stop.Reset();
}

void StopWorker() {
  if (!g_thread) return;
  SetEvent(g_context.stop.Get());
  if (WaitForSingleObject(g_thread.Get(), kStopGraceMs) != WAIT_OBJECT_0) {
    TerminateThread(g_thread.Get(), kWorkerExitCode);
    WaitForSingleObject(g_thread.Get(), INFINITE);
  }
  g_thread.Reset();
  g_context.stop.Reset();
}
