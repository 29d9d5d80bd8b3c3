// The stop request and its halt variant on a thread of the test's own:
// StopRequested only answers, whatever was asked; a thread asked to halt
// halts at a halt point (HaltIfAsked, the end of a wait) and nowhere else.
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

// A thread that registers its stop signal, then runs `body`. A halted
// thread never ends by itself: it is terminated at scope end.
class Worker {
 public:
  explicit Worker(std::function<void()> body) : body_(std::move(body)) {
    ready_ = signal_.Create();
    if (ready_) thread_.Reset(CreateThread(nullptr, 0, &Worker::Run, this, 0, nullptr));
  }
  ~Worker() {
    if (!thread_) return;
    if (WaitForSingleObject(thread_.Get(), 0) == WAIT_TIMEOUT) TerminateThread(thread_.Get(), 0);
    WaitForSingleObject(thread_.Get(), INFINITE);
  }
  bool Started() const { return ready_ && thread_; }
  StopSignal& Signal() { return signal_; }
  HANDLE Thread() const { return thread_.Get(); }
  bool Ended(DWORD within_ms) const { return WaitForSingleObject(thread_.Get(), within_ms) == WAIT_OBJECT_0; }

 private:
  static DWORD WINAPI Run(void* self) {
    auto* worker = static_cast<Worker*>(self);
    if (!SetThreadStopSignal(&worker->signal_)) return 1;
    worker->body_();
    SetThreadStopSignal(nullptr);
    return 0;
  }
  StopSignal signal_;
  bool ready_ = false;
  std::function<void()> body_;
  UniqueThread thread_;
};

TEST(StopSignal, StopRequestedOnlyAnswersAndHaltingIsAStepOfItsOwn) {
  std::atomic<int> step{0};
  std::atomic<bool> stopped_at_first = true;
  const UniqueEvent running(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  Worker worker([&] {
    stopped_at_first = StopRequested();
    HaltIfAsked();  // nothing asked: returns
    SetEvent(running.Get());
    while (!StopRequested()) Sleep(5);
    step = 1;  // the question was answered although a halt is asked
    HaltIfAsked();
    step = 2;
  });
  ASSERT_TRUE(worker.Started());
  ASSERT_EQ(WaitForSingleObject(running.Get(), 5000), WAIT_OBJECT_0);
  EXPECT_FALSE(stopped_at_first);
  EXPECT_TRUE(worker.Signal().RequestHalt(worker.Thread(), 5000));
  EXPECT_FALSE(worker.Ended(200)) << "halted threads do not end by themselves";
  EXPECT_EQ(step.load(), 1);
}

// The end of every wait is a halt point: a thread asked to halt while it
// waits runs nothing after the wait. A plain stop ends the wait and the
// thread goes on.
TEST(StopSignal, AWaitingThreadHaltsAtTheEndOfItsWait) {
  const struct {
    const char* wait;
    std::function<void()> call;
  } waits[] = {
      {"WaitUnlessStopped", [] { WaitUnlessStopped(std::chrono::seconds(60)); }},
      {"TimedWait", [] { TimedWait(60, 1); }},
  };
  for (const auto& w : waits) {
    for (const bool halt : {true, false}) {
      std::atomic<bool> ran_on{false};
      Worker worker([&] {
        w.call();
        ran_on = true;
      });
      ASSERT_TRUE(worker.Started());
      Sleep(100);
      const test::Stopwatch watch;
      if (halt) {
        EXPECT_TRUE(worker.Signal().RequestHalt(worker.Thread(), 5000)) << w.wait;
        EXPECT_FALSE(worker.Ended(200)) << w.wait;
        EXPECT_FALSE(ran_on) << w.wait;
      } else {
        worker.Signal().Request();
        EXPECT_TRUE(worker.Ended(5000)) << w.wait;
        EXPECT_TRUE(ran_on) << w.wait;
      }
      EXPECT_LT(watch.Ms(), 2000u) << w.wait << (halt ? " halted" : " stopped");
    }
  }
}

}  // namespace
