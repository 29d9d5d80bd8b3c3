// TimedWait under Wine: lengths, waits that end at once, the stop event, and
// the thread's messages served (and the quit message kept) while it waits;
// and the worker's wait on it, which answers whether to go on.
// Bounds are generous: they tell a wait of the right order from a wrong one
// without depending on how busy the machine is.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>

#include "base/durations.h"
#include "test_support.h"
#include "win/stop_signal.h"
#include "win/timed_wait.h"
#include "win/unique_handle.h"

namespace {

// Milliseconds a call takes.
DWORD Measure(const std::function<void()>& call) {
  const test::Stopwatch watch;
  call();
  return watch.Ms();
}

// Runs `body` on a new thread after `delay_ms`; joined at scope end.
class Later {
 public:
  Later(DWORD delay_ms, std::function<void()> body) : delay_ms_(delay_ms), body_(std::move(body)) {
    thread_.Reset(CreateThread(nullptr, 0, &Later::Run, this, 0, nullptr));
  }
  ~Later() { WaitForSingleObject(thread_.Get(), INFINITE); }

 private:
  static DWORD WINAPI Run(void* self) {
    auto* later = static_cast<Later*>(self);
    Sleep(later->delay_ms_);
    later->body_();
    return 0;
  }
  DWORD delay_ms_;
  std::function<void()> body_;
  UniqueThread thread_;
};

TEST(TimedWait, WaitsTheGivenTime) {
  bool result = false;
  const DWORD ms100 = Measure([&] { result = TimedWait(100, 0); });
  EXPECT_TRUE(result);
  EXPECT_GE(ms100, 90u);
  EXPECT_LT(ms100, 2000u);

  const DWORD ms35 = Measure([] { TimedWait(5, 7); });  // 7 ms per unit
  EXPECT_GE(ms35, 30u);
  EXPECT_LT(ms35, 2000u);

  const DWORD omitted_unit = Measure([] { TimedWait(120); });  // milliseconds
  EXPECT_GE(omitted_unit, 110u);
  EXPECT_LT(omitted_unit, 2000u);
}

TEST(TimedWait, TimesNotAheadReturnAtOnce) {
  EXPECT_LT(Measure([] { EXPECT_TRUE(TimedWait(0, 1)); }), 500u);
  EXPECT_LT(Measure([] { EXPECT_TRUE(TimedWait(0, 3)); }), 500u);
  EXPECT_LT(Measure([] { EXPECT_TRUE(TimedWait(-5, 1)); }), 500u);
  EXPECT_LT(Measure([] { EXPECT_TRUE(TimedWait(std::nullopt, 1)); }), 500u);
}

// The near-endless default wait, on a thread that has a stop event: setting the
// event ends it (and every later wait of that thread) at once.
TEST(TimedWait, StopEventEndsEvenTheEndlessDefaultWait) {
  const UniqueEvent stop(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  std::atomic<DWORD> endless_ms{0}, later_ms{0};
  std::atomic<bool> done{false};
  HANDLE stop_event = stop.Get();
  {
    Later waiter(0, [&] {
      SetThreadStopEvent(stop_event);
      endless_ms = Measure([] { TimedWait(); });
      later_ms = Measure([] { TimedWait(60, 1); });
      SetThreadStopEvent(nullptr);
      done = true;
    });
    Sleep(300);
    EXPECT_FALSE(done) << "the default wait ended by itself";
    SetEvent(stop_event);
  }  // joins the waiter
  EXPECT_GE(endless_ms.load(), 250u);
  EXPECT_LT(later_ms.load(), 500u);
}

// The worker's wait answers whether to go on: true when its time ran out,
// false once the thread's stop is requested, before the wait or during it;
// TimedWait keeps answering true.
TEST(WaitUnlessStopped, AnswersWhetherTheThreadMayGoOn) {
  using std::chrono::milliseconds;
  bool go_on = false;
  EXPECT_GE(Measure([&] { go_on = WaitUnlessStopped(milliseconds(100)); }), 90u);
  EXPECT_TRUE(go_on);
  EXPECT_LT(Measure([] { EXPECT_TRUE(WaitUnlessStopped(milliseconds(0))); }), 500u);
  EXPECT_LT(Measure([] { EXPECT_TRUE(WaitUnlessStopped(milliseconds(-5000))); }), 500u);

  const UniqueEvent stop(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  HANDLE stop_event = stop.Get();
  std::atomic<bool> during{true}, after{true}, timed{false};
  std::atomic<DWORD> during_ms{0}, after_ms{0};
  {
    Later waiter(0, [&] {
      SetThreadStopEvent(stop_event);
      during_ms = Measure([&] { during = WaitUnlessStopped(std::chrono::seconds(60)); });
      after_ms = Measure([&] { after = WaitUnlessStopped(milliseconds(0)); });
      timed = TimedWait(60, 1);
      SetThreadStopEvent(nullptr);
    });
    Sleep(200);
    SetEvent(stop_event);
  }
  EXPECT_FALSE(during);
  EXPECT_GE(during_ms.load(), 150u);
  EXPECT_LT(during_ms.load(), 2000u);
  EXPECT_FALSE(after);
  EXPECT_LT(after_ms.load(), 500u);
  EXPECT_TRUE(timed);
}

TEST(TimedWait, QuitMessageNeitherEndsTheWaitNorLeavesTheQueue) {
  PostQuitMessage(7);
  EXPECT_GE(Measure([] { TimedWait(150, 0); }), 140u);

  // Also when it arrives during the wait, from another thread.
  const DWORD self = GetCurrentThreadId();
  {
    Later poster(50, [self] { PostThreadMessageA(self, WM_QUIT, 7, 0); });
    EXPECT_GE(Measure([] { TimedWait(300, 0); }), 290u);
  }
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// A window that notes when each message it receives was dispatched.
struct Recorder {
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_APP) {
      ++count;
      last_tick = GetTickCount();
      return 0;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
  }
  static inline std::atomic<int> count{0};
  static inline std::atomic<DWORD> last_tick{0};
};

TEST(TimedWait, DispatchesMessagesAsTheyArriveWithoutShorteningTheWait) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Recorder::Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "NerevoWaitRecorder";
  RegisterClassA(&wc);
  HWND window = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  // One message early in a one-second wait: dispatched long before the end.
  Recorder::count = 0;
  DWORD start = GetTickCount(), end = 0;
  {
    Later poster(100, [window] { PostMessageA(window, WM_APP, 0, 0); });
    TimedWait(1, 1);
    end = GetTickCount();
  }
  EXPECT_EQ(Recorder::count.load(), 1);
  EXPECT_GE(end - start, 950u);
  EXPECT_LT(Recorder::last_tick - start, end - start - 400);

  // A steady stream of messages does not end the wait early.
  Recorder::count = 0;
  start = GetTickCount();
  {
    Later poster(0, [window] {
      for (int i = 0; i < 40; ++i) {
        PostMessageA(window, WM_APP, 0, 0);
        Sleep(5);
      }
    });
    TimedWait(400, 0);
    end = GetTickCount();
  }
  EXPECT_GE(end - start, 390u);
  MSG msg;  // whatever the poster sent after the wait ended
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(Recorder::count.load(), 40);
  DestroyWindow(window);
}

}  // namespace
