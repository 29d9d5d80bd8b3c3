// A host that calls _禁用 or _卸载 on the worker's own thread, from inside a
// host function the worker called: the call returns at once without waiting
// for its own thread, the worker leaves when the host function returns to it
// (no kill), a later _禁用 from the host's thread returns at once, and _启用
// starts a fresh worker; _启用 there too keeps a worker running; and a call
// there never waits for a host thread that is stopping this very worker.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "bridge/hex_text.h"
#include "hostsim/plugin_host.h"
#include "hostsim/simulated_host.h"
#include "nerevo/loaded_nerevo.h"
#include "shell/worker_control.h"
#include "test_support.h"
#include "win/process_threads.h"

namespace {

using test::kAccountsFunction;
using test::Stopwatch;
using test::WaitWhile;

// Every bound below guards against a call that waits out the stop's grace
// (kStopGraceMs) for a thread that cannot leave while it waits: half of it is
// far above what the call takes, and far below the fault.
constexpr DWORD kWellWithinGraceMs = kStopGraceMs / 2;

// Nerevo with both delays 0, loaded at the start of each test.
class StopFromHostCall : public test::LoadedNerevo {
 protected:
  void SetUp() override { ASSERT_TRUE(Load().ok()); }
};

struct StopEntry {
  const char* name;
  void (hostsim::PluginHost::*call)();
};

class StopInsideAHostFunction : public StopFromHostCall, public ::testing::WithParamInterface<StopEntry> {};

TEST_P(StopInsideAHostFunction, OnTheWorkersThreadReturnsAtOnceAndTheWorkerLeavesAfterIt) {
  const StopEntry entry = GetParam();
  const ByteBuffer list = {'{', '"', '1', '"', ':', '{', '}', ',', '"', '2', '"', ':', '{', '}', '}'};
  host_.SetReply(kAccountsFunction, hostsim::ScriptedReply::Text(BytesToHexText(list)));

  std::atomic<bool> stop_inside{true};
  std::atomic<int> account_calls{0};
  std::atomic<DWORD> inner_ms{~0u};
  std::atomic<DWORD> worker_thread{0};
  host_.SetCallObserver([&](const hostsim::HostCall& call) {
    if (call.name != kAccountsFunction) return;
    ++account_calls;
    worker_thread = GetCurrentThreadId();
    if (!stop_inside.exchange(false)) return;
    const Stopwatch inner;
    (plugin_.get()->*entry.call)();
    inner_ms = inner.Ms();
    Sleep(300);  // the host function goes on a while after the stop
  });
  plugin_->Enable();
  WaitWhile([&] { return inner_ms == ~0u; });
  ASSERT_NE(inner_ms.load(), ~0u);
  EXPECT_LT(inner_ms.load(), kWellWithinGraceMs);
  EXPECT_NE(worker_thread.load(), GetCurrentThreadId());

  // The host function returns, and the worker leaves on its own.
  WaitWhile([&] { return CountOwnThreads() != threads_; }, 5000);
  EXPECT_EQ(CountOwnThreads(), threads_);
  const Stopwatch disable;
  plugin_->Disable();
  EXPECT_LT(disable.Ms(), kWellWithinGraceMs);
  EXPECT_EQ(account_calls.load(), 1);  // no host call after the stop
  EXPECT_FALSE(Killed());

  // A fresh worker runs, and stops as usual.
  plugin_->Enable();
  WaitWhile([&] { return account_calls < 2; });
  EXPECT_GE(account_calls.load(), 2);
  EXPECT_EQ(CountOwnThreads(), threads_ + 1);
  plugin_->Unload();
  EXPECT_EQ(CountOwnThreads(), threads_);
}

INSTANTIATE_TEST_SUITE_P(DisableOrUnload, StopInsideAHostFunction,
                         ::testing::Values(StopEntry{"Disable", &hostsim::PluginHost::Disable},
                                           StopEntry{"Unload", &hostsim::PluginHost::Unload}),
                         [](const ::testing::TestParamInfo<StopEntry>& info) { return info.param.name; });

// _禁用 inside the host call, then _启用 from the host's thread while the
// host function still runs: the leaving worker is waited for, and a fresh one
// takes its place.
TEST_F(StopFromHostCall, EnableWhileTheStoppedWorkerIsStillInsideTheHostFunction) {
  std::atomic<int> account_calls{0};
  std::atomic<bool> stopped{false};
  host_.SetCallObserver([&](const hostsim::HostCall& call) {
    if (call.name != kAccountsFunction || ++account_calls != 1) return;
    plugin_->Disable();
    stopped = true;
    Sleep(300);
  });
  plugin_->Enable();
  WaitWhile([&] { return !stopped; });
  ASSERT_TRUE(stopped.load());
  const Stopwatch enable;
  plugin_->Enable();  // waits for the old worker's host function to return
  EXPECT_LT(enable.Ms(), kWellWithinGraceMs);
  WaitWhile([&] { return account_calls < 2; });
  EXPECT_EQ(account_calls.load(), 2);
  EXPECT_EQ(CountOwnThreads(), threads_ + 1);
  plugin_->Disable();
  EXPECT_EQ(CountOwnThreads(), threads_);
}

// _禁用 and then _启用, both inside one host function on the worker's thread:
// the worker cannot wait for itself, so once the host function has returned
// and the worker has left its routine, it runs the routine again on the same
// thread. The plug-in stays enabled with a worker, and stops as usual.
TEST_F(StopFromHostCall, DisableAndEnableInsideOneHostFunctionKeepAWorker) {
  std::atomic<int> account_calls{0};
  std::atomic<DWORD> first_thread{0};
  std::atomic<DWORD> later_thread{0};
  host_.SetCallObserver([&](const hostsim::HostCall& call) {
    if (call.name != kAccountsFunction) return;
    if (++account_calls != 1) {
      later_thread = GetCurrentThreadId();
      return;
    }
    first_thread = GetCurrentThreadId();
    plugin_->Disable();
    plugin_->Enable();
    Sleep(300);
  });
  plugin_->Enable();
  WaitWhile([&] { return account_calls < 2; });
  ASSERT_GE(account_calls.load(), 2);
  EXPECT_EQ(later_thread.load(), first_thread.load());
  EXPECT_EQ(CountOwnThreads(), threads_ + 1);
  const Stopwatch disable;
  plugin_->Disable();
  EXPECT_LT(disable.Ms(), kWellWithinGraceMs);
  EXPECT_EQ(CountOwnThreads(), threads_);
  EXPECT_FALSE(Killed());
}

// _禁用 and _启用 inside the host function, then _禁用 from the host's thread
// before the worker has left: the stop is not lost to the restart.
TEST_F(StopFromHostCall, StopFromTheHostAfterAnInnerRestartIsKept) {
  std::atomic<int> account_calls{0};
  std::atomic<bool> restarted{false};
  host_.SetCallObserver([&](const hostsim::HostCall& call) {
    if (call.name != kAccountsFunction || ++account_calls != 1) return;
    plugin_->Disable();
    plugin_->Enable();
    restarted = true;
    Sleep(300);
  });
  plugin_->Enable();
  WaitWhile([&] { return !restarted; });
  ASSERT_TRUE(restarted.load());
  const Stopwatch disable;
  plugin_->Disable();  // waits for the host function to return; the worker then leaves
  EXPECT_LT(disable.Ms(), kWellWithinGraceMs);
  EXPECT_EQ(CountOwnThreads(), threads_);
  Sleep(1500);
  EXPECT_EQ(account_calls.load(), 1);
}

// _禁用 from a host thread, and while it waits for the worker, _禁用 or _启用
// inside the host function on the worker's thread: the inner call does not
// wait for the lifecycle the outer one holds (that would keep the worker in
// until the outer wait gives up and kills it); it returns, and the worker
// leaves as soon as the host function returns.
class InnerCallWhileAHostThreadDisables : public StopFromHostCall, public ::testing::WithParamInterface<bool> {};

TEST_P(InnerCallWhileAHostThreadDisables, NeitherWaitsForTheOther) {
  const bool inner_enable = GetParam();
  std::atomic<int> account_calls{0};
  std::atomic<DWORD> outer_ms{~0u};
  std::atomic<DWORD> inner_ms{~0u};
  std::thread outer;
  host_.SetCallObserver([&](const hostsim::HostCall& call) {
    if (call.name != kAccountsFunction || ++account_calls != 1) return;
    outer = std::thread([&] {
      const Stopwatch watch;
      plugin_->Disable();
      outer_ms = watch.Ms();
    });
    Sleep(200);  // the outer _禁用 now holds the lifecycle and waits for this thread
    const Stopwatch watch;
    if (inner_enable) {
      plugin_->Enable();
    } else {
      plugin_->Disable();
    }
    inner_ms = watch.Ms();
  });
  plugin_->Enable();
  WaitWhile([&] { return outer_ms == ~0u; });
  ASSERT_NE(outer_ms.load(), ~0u);
  outer.join();
  EXPECT_LT(inner_ms.load(), kWellWithinGraceMs);
  EXPECT_LT(outer_ms.load(), kWellWithinGraceMs);
  EXPECT_EQ(CountOwnThreads(), threads_);
  Sleep(1200);
  EXPECT_EQ(account_calls.load(), 1);
  EXPECT_FALSE(Killed());
}

INSTANTIATE_TEST_SUITE_P(EnableOrDisable, InnerCallWhileAHostThreadDisables, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "InnerEnable" : "InnerDisable");
                         });

}  // namespace
