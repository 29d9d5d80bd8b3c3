#include "win/stop_signal.h"

namespace {

// A system thread-local slot for the process, given back when the module goes.
class Slot {
 public:
  Slot() : index_(TlsAlloc()) {}
  ~Slot() {
    if (ok()) TlsFree(index_);
  }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  bool ok() const { return index_ != TLS_OUT_OF_INDEXES; }
  void* Get() const { return ok() ? TlsGetValue(index_) : nullptr; }
  bool Set(void* value) const { return ok() && TlsSetValue(index_, value); }

 private:
  DWORD index_;
};

const Slot g_event;   // the thread's stop event
const Slot g_signal;  // its StopSignal, when it can be asked to halt

}  // namespace

bool StopSignal::Create() noexcept {
  stop_.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  halted_.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  entered_.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  halt_ = false;
  phase_ = kFresh;
  return stop_ && halted_ && entered_;
}

void StopSignal::Request() noexcept { SetEvent(stop_.Get()); }

void StopSignal::Withdraw() noexcept { ResetEvent(stop_.Get()); }

bool StopSignal::RequestHalt(HANDLE thread, DWORD timeout_ms) noexcept {
  halt_ = true;  // before the event: a thread that sees the stop sees the halt
  SetEvent(stop_.Get());
  // Not entered yet: it never will, and it holds nothing.
  int fresh = kFresh;
  if (phase_.compare_exchange_strong(fresh, kBarred)) return true;
  const HANDLE either[2] = {halted_.Get(), thread};
  const DWORD r = WaitForMultipleObjects(thread ? 2 : 1, either, FALSE, timeout_ms);
  return r == WAIT_OBJECT_0 || r == WAIT_OBJECT_0 + 1;
}

bool StopSignal::Enter() noexcept {
  int fresh = kFresh;
  if (!phase_.compare_exchange_strong(fresh, kEntered)) return false;
  SetEvent(entered_.Get());
  return true;
}

bool StopSignal::WaitEntered(HANDLE thread, DWORD timeout_ms) const noexcept {
  const HANDLE either[2] = {entered_.Get(), thread};
  const DWORD r = WaitForMultipleObjects(thread ? 2 : 1, either, FALSE, timeout_ms);
  return r == WAIT_OBJECT_0 || r == WAIT_OBJECT_0 + 1;
}

void StopSignal::Finish() noexcept { SetEvent(halted_.Get()); }

void StopSignal::Halt() noexcept {
  SetEvent(halted_.Get());
  for (;;) Sleep(INFINITE);
}

bool SetThreadStopSignal(StopSignal* signal) {
  if (!signal) {
    g_signal.Set(nullptr);
    g_event.Set(nullptr);
    return true;
  }
  if (!g_event.Set(signal->Event())) return false;
  if (g_signal.Set(signal)) return true;
  g_event.Set(nullptr);
  return false;
}

void SetThreadStopEvent(HANDLE event) {
  g_signal.Set(nullptr);
  g_event.Set(event);
}

HANDLE ThreadStopEvent() { return static_cast<HANDLE>(g_event.Get()); }

bool StopRequested() {
  const HANDLE event = ThreadStopEvent();
  return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

void HaltIfAsked() {
  if (auto* signal = static_cast<StopSignal*>(g_signal.Get()); signal && signal->HaltRequested()) signal->Halt();
}
