#include "shell/worker_control.h"

#include <mutex>
#include <string>

#include "shell/barrier.h"
#include "shell/plugin_state.h"
#include "win/timed_wait.h"

HostApi& WorkerThreadContext::Host() { return ::Host(); }
bool WorkerThreadContext::StopRequested() { return ::StopRequested(); }
bool WorkerThreadContext::Wait(std::chrono::milliseconds length) { return WaitUnlessStopped(length); }

namespace {

WorkerState& Worker() { return Shell().worker; }

void ForgetRestart() noexcept {
  WorkerState& w = Worker();
  std::lock_guard lock(w.restart_lock);
  w.restart = false;
}

bool TakeRestart(WorkerState& w) noexcept {
  std::lock_guard lock(w.restart_lock);
  if (!w.restart) return false;
  w.restart = false;
  w.context.stop.Withdraw();
  return true;
}

void ReportStartFailure(const char* what, DWORD error) noexcept {
  try {
    ReportToHost(GbkText("工作线程未启动（") + what + "，错误 " + std::to_string(error) + "）");
  } catch (...) {
  }
}

DWORD WINAPI WorkerMain(void* state) {
  auto* w = static_cast<WorkerState*>(state);
  WorkerThreadContext* worker = &w->context;
  w->thread_id = GetCurrentThreadId();
  // An unload that came before this thread got here ends it where it is.
  if (!worker->stop.Enter()) worker->stop.Halt();
  if (SetThreadStopSignal(&worker->stop)) {
    do {
      RunBehindBarrier("工作线程", ReportToHost, [&] { worker->handlers->RunWorker(*worker); });
      // A worker that returned while an unload asks it to halt halts here: its
      // thread cannot end while the unloading thread holds the loader lock.
      HaltIfAsked();
    } while (TakeRestart(*w));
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
bool Stopping(WorkerState& w) { return WaitForSingleObject(w.context.stop.Event(), 0) == WAIT_OBJECT_0; }

// The last resort: the thread ends where it is, and is gone when this returns.
void Terminate(WorkerState& w) {
  TerminateThread(w.thread.Get(), kWorkerExitCode);
  WaitForSingleObject(w.thread.Get(), INFINITE);
  ++w.terminations;
}

WorkerExit Release(WorkerState& w, WorkerExit exit) {
  w.thread_id = 0;
  w.thread.Reset();
  return exit;
}

}  // namespace

bool OnWorkerThread() { return StartedUp() && GetCurrentThreadId() == Worker().thread_id.load(); }

HANDLE WorkerStopEvent() { return Worker().context.stop.Event(); }

bool StartWorker(PluginHandlers& handlers) {
  WorkerState& w = Worker();
  // A worker on its way out (stopped from its own thread) is waited for and
  // a fresh one started; on its own thread nothing can wait for it, so there
  // it runs its routine again once it has left it.
  if (Running(w.thread) && OnWorkerThread()) {
    if (Stopping(w)) {
      std::lock_guard lock(w.restart_lock);
      w.restart = true;
    }
    return true;
  }
  if (Running(w.thread) && !Stopping(w)) return true;
  StopWorker();  // a worker that ended by itself, or is leaving: release its handle
  if (!w.context.stop.Create()) {
    ReportStartFailure("无法创建停止事件", GetLastError());
    return false;
  }
  w.context.handlers = &handlers;
  // The process's first contact with the window system (its display
  // connection: tens of milliseconds once, measured) is made here, on the
  // host's thread, where the host has usually made it long ago. Otherwise the
  // worker's apartment, whose hidden window needs it, would pay it at the
  // start, and a stop at that moment would wait it out.
  GetDesktopWindow();
  w.thread.Reset(CreateThread(nullptr, kWorkerStackReserve, WorkerMain, &w, STACK_SIZE_PARAM_IS_A_RESERVATION,
                              nullptr));
  if (!w.thread) {
    ReportStartFailure("无法创建线程", GetLastError());
    return false;
  }
  // A new thread passes the loader before it runs anything of ours. Waiting
  // here until it is in its routine means an unload that follows the enable
  // finds a worker it can halt at a halt point, not one still in the loader
  // (which the unloading thread holds) that could only be ended by force
  // there. Bounded: a loader held long elsewhere only delays the enable.
  w.context.stop.WaitEntered(w.thread.Get(), kStopGraceMs);
  return true;
}

WorkerExit StopWorker() {
  WorkerState& w = Worker();
  if (!w.thread) return WorkerExit::kNone;
  ForgetRestart();
  w.context.stop.Request();
  // Asked from inside a host call of the worker's own: the worker leaves when
  // the call returns to it. Waiting here would wait for this very thread.
  if (OnWorkerThread()) return WorkerExit::kAsked;
  if (WaitForSingleObject(w.thread.Get(), kStopGraceMs) == WAIT_OBJECT_0) return Release(w, WorkerExit::kLeft);
  Terminate(w);
  static_assert(kStopGraceMs == 2000, "the log line names the bound");
  ReportToHost("工作线程2秒内未退出，已强制结束");
  return Release(w, WorkerExit::kEnded);
}

WorkerExit StopWorkerAtUnload() {
  WorkerState& w = Worker();
  if (!w.thread) return WorkerExit::kNone;
  if (!Running(w.thread)) return Release(w, WorkerExit::kLeft);
  ForgetRestart();
  const bool halted = w.context.stop.RequestHalt(w.thread.Get(), kStopGraceMs);
  Terminate(w);
  return Release(w, halted ? WorkerExit::kLeft : WorkerExit::kEnded);
}

int WorkerTerminations() { return StartedUp() ? Worker().terminations.load() : 0; }
