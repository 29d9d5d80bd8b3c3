#include "shell/worker_control.h"

#include <atomic>
#include <string>

#include "shell/barrier.h"
#include "shell/plugin_handlers.h"
#include "shell/plugin_state.h"
#include "win/srw_lock.h"
#include "win/stop_signal.h"
#include "win/timed_wait.h"
#include "win/unique_handle.h"

namespace {

// What the worker's thread is handed: its handlers and its stop.
class ThreadContext : public WorkerContext {
 public:
  PluginHandlers* handlers = nullptr;
  StopSignal stop;

  HostApi& Host() override { return ::Host(); }
  bool StopRequested() override { return ::StopRequested(); }
  bool Wait(std::chrono::milliseconds length) override { return WaitUnlessStopped(length); }
};

ThreadContext g_context;  // its stop is released only after the thread has ended
UniqueThread g_thread;
// The worker thread's id, written by the worker itself before it runs
// anything, so that its own calls into the plug-in know it from its first
// step; cleared before its handle is closed (after that the id may be reused).
std::atomic<DWORD> g_thread_id{0};
std::atomic<int> g_terminations{0};

// A start asked on the worker's own thread after a stop asked there (the host
// disabled and enabled again inside one host call the worker made): the
// worker cannot wait for itself to leave, so it runs its routine again on its
// own thread instead. Every stop withdraws the wish before it asks, under the
// lock, so a stop is never lost to the restart's withdrawal of the old one.
SrwLock g_restart_lock;
bool g_restart = false;

void ForgetRestart() noexcept {
  std::lock_guard lock(g_restart_lock);
  g_restart = false;
}

bool TakeRestart(StopSignal& stop) noexcept {
  std::lock_guard lock(g_restart_lock);
  if (!g_restart) return false;
  g_restart = false;
  stop.Withdraw();
  return true;
}

void ReportStartFailure(const char* what, DWORD error) noexcept {
  try {
    ReportToHost(GbkText("工作线程未启动（") + what + "，错误 " + std::to_string(error) + "）");
  } catch (...) {
  }
}

DWORD WINAPI WorkerMain(void* context) {
  auto* worker = static_cast<ThreadContext*>(context);
  g_thread_id = GetCurrentThreadId();
  // An unload that came before this thread got here ends it where it is.
  if (!worker->stop.Enter()) worker->stop.Halt();
  if (SetThreadStopSignal(&worker->stop)) {
    do {
      RunBehindBarrier("工作线程", ReportToHost, [&] { worker->handlers->RunWorker(*worker); });
      // A worker that returned while an unload asks it to halt halts here: its
      // thread cannot end while the unloading thread holds the loader lock.
      HaltIfAsked();
    } while (TakeRestart(worker->stop));
    SetThreadStopSignal(nullptr);
  } else {
    ReportStartFailure("无法登记停止信号", GetLastError());
  }
  // From here on only the thread's exit is left, which an unload in progress
  // holds up: it need not wait for it.
  worker->stop.Finish();
  return kWorkerExitCode;
}

bool Running(const UniqueThread& thread) { return thread && WaitForSingleObject(thread.Get(), 0) == WAIT_TIMEOUT; }

// The worker has been asked to stop and is on its way out.
bool Stopping() { return WaitForSingleObject(g_context.stop.Event(), 0) == WAIT_OBJECT_0; }

// The last resort: the thread ends where it is, and is gone when this returns.
void Terminate() {
  TerminateThread(g_thread.Get(), kWorkerExitCode);
  WaitForSingleObject(g_thread.Get(), INFINITE);
  ++g_terminations;
}

WorkerExit Release(WorkerExit exit) {
  g_thread_id = 0;
  g_thread.Reset();
  return exit;
}

}  // namespace

bool OnWorkerThread() { return GetCurrentThreadId() == g_thread_id.load(); }

bool OnStoppingWorkerThread() { return OnWorkerThread() && Stopping(); }

bool StartWorker(PluginHandlers& handlers) {
  // A worker on its way out (stopped from its own thread) is waited for and
  // a fresh one started; on its own thread nothing can wait for it, so there
  // it runs its routine again once it has left it.
  if (Running(g_thread) && OnWorkerThread()) {
    if (Stopping()) {
      std::lock_guard lock(g_restart_lock);
      g_restart = true;
    }
    return true;
  }
  if (Running(g_thread) && !Stopping()) return true;
  StopWorker();  // a worker that ended by itself, or is leaving: release its handle
  if (!g_context.stop.Create()) {
    ReportStartFailure("无法创建停止事件", GetLastError());
    return false;
  }
  g_context.handlers = &handlers;
  // The process's first contact with the window system (its display
  // connection: tens of milliseconds once, measured) is made here, on the
  // host's thread, where the host has usually made it long ago. Otherwise the
  // worker's apartment, whose hidden window needs it, would pay it at the
  // start, and a stop at that moment would wait it out.
  GetDesktopWindow();
  g_thread.Reset(CreateThread(nullptr, kWorkerStackReserve, WorkerMain, &g_context, STACK_SIZE_PARAM_IS_A_RESERVATION,
                              nullptr));
  if (!g_thread) {
    ReportStartFailure("无法创建线程", GetLastError());
    return false;
  }
  return true;
}

WorkerExit StopWorker() {
  if (!g_thread) return WorkerExit::kNone;
  ForgetRestart();
  g_context.stop.Request();
  // Asked from inside a host call of the worker's own: the worker leaves when
  // the call returns to it. Waiting here would wait for this very thread.
  if (OnWorkerThread()) return WorkerExit::kAsked;
  if (WaitForSingleObject(g_thread.Get(), kStopGraceMs) == WAIT_OBJECT_0) return Release(WorkerExit::kLeft);
  Terminate();
  static_assert(kStopGraceMs == 2000, "the log line names the bound");
  ReportToHost("工作线程2秒内未退出，已强制结束");
  return Release(WorkerExit::kEnded);
}

WorkerExit StopWorkerAtUnload() {
  if (!g_thread) return WorkerExit::kNone;
  if (!Running(g_thread)) return Release(WorkerExit::kLeft);
  ForgetRestart();
  const bool halted = g_context.stop.RequestHalt(g_thread.Get(), kStopGraceMs);
  Terminate();
  return Release(halted ? WorkerExit::kLeft : WorkerExit::kEnded);
}

int WorkerTerminations() { return g_terminations.load(); }
