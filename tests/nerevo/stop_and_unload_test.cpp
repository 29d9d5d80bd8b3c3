// Nerevo.dll stopped and unloaded the ways a host does it, careful or not,
// with this test playing the host: _禁用 while a host function is slow or
// never returns, at moments spread over a pass of 8,000 accounts, and
// FreeLibrary without _卸载 while the worker waits or is inside a host call.
// A kill is told from a clean exit by the line the plug-in logs when it has
// to end its worker's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "bridge/hex_text.h"
#include "hostsim/plugin_host.h"
#include "hostsim/simulated_host.h"
#include "nerevo/loaded_nerevo.h"
#include "shell/worker_control.h"
#include "test_support.h"
#include "win/process_threads.h"
#include "win/unique_handle.h"

namespace {

const char* const kAccounts = test::kAccountsFunction;
using test::Stopwatch;

std::string HexOf(const std::string& text) { return BytesToHexText(ByteBuffer(text.begin(), text.end())); }

class StopAndUnload : public test::LoadedNerevo {
 public:
  // A fresh copy of the DLL with the given delays, loaded and initialised.
  hostsim::PluginHost* Load(const char* start_delay, const char* interval) {
    return &LoadedNerevo::Load(std::string("[延迟配置]\r\n启动延迟=") + start_delay + "\r\n每次延迟=" + interval + "\r\n");
  }
  using LoadedNerevo::Killed;
};

struct Event {
  UniqueEvent handle{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  void Set() const { SetEvent(handle.Get()); }
  bool Wait(DWORD ms) const { return WaitForSingleObject(handle.Get(), ms) == WAIT_OBJECT_0; }
};

TEST_F(StopAndUnload, DisableWaitsForASlowHostCallAndKillsOnlyOneThatNeverReturns) {
  const int threads = CountOwnThreads();
  Event in_call, never;
  Stopwatch since_call;
  // A slow call ends well within the grace, halfway between its end and the
  // kill that waiting out the grace would be.
  constexpr DWORD kSlowMs = 1000;
  std::atomic<DWORD> hold_ms{kSlowMs};
  host_.SetCallObserver([&](const hostsim::HostCall& call) {
    if (call.name != kAccounts) return;
    since_call.Restart();
    in_call.Set();
    if (hold_ms == INFINITE) never.Wait(INFINITE);
    Sleep(hold_ms);
  });

  // 1 s in "取框架QQ": no kill, _禁用 returns right after the call.
  auto plugin = Load("0", "60");
  plugin->Enable();
  ASSERT_TRUE(in_call.Wait(10000));
  Stopwatch disable;
  plugin->Disable();
  const DWORD slow_ms = since_call.Ms();
  EXPECT_GE(slow_ms, kSlowMs);
  EXPECT_LT(slow_ms, kSlowMs + (kStopGraceMs - kSlowMs) / 2);
  EXPECT_FALSE(Killed());
  EXPECT_EQ(CountOwnThreads(), threads);
  printf("  _禁用 during a 1 s host call: returned %lu ms after the call began (%lu ms after _禁用)\n", slow_ms,
         disable.Ms());

  // A host function that never returns: killed after the bound.
  ResetEvent(in_call.handle.Get());
  hold_ms = INFINITE;
  plugin->Enable();
  ASSERT_TRUE(in_call.Wait(10000));
  host_.ClearCalls();
  disable.Restart();
  plugin->Disable();
  const DWORD stuck_ms = disable.Ms();
  EXPECT_GE(stuck_ms, kStopGraceMs - 20);
  EXPECT_LT(stuck_ms, kStopGraceMs + kStopGraceMs / 2);
  EXPECT_TRUE(Killed());
  EXPECT_EQ(CountOwnThreads(), threads);
  printf("  _禁用 while a host function never returns: %lu ms, worker killed\n", stuck_ms);

  // The host lives on, and so does the plug-in.
  hold_ms = 0;
  never.Set();
  host_.ClearCalls();
  plugin->Enable();
  test::WaitWhile([&] { return Calls(kAccounts) == 0; });
  plugin->Unload();
  EXPECT_GE(Calls(kAccounts), 1);
  EXPECT_FALSE(Killed());
  plugin->Free();
}

// 8,000 accounts, none a candidate: a pass is mostly script work and pauses.
// The worker starts at once and is disabled at one of 20 moments from 0 to
// 1.9 s after _启用 (the list's parse, the first accounts' reads and pauses).
// Returns how long each _禁用 took; no moment may cost a kill.
std::vector<DWORD> DisableAtTwentyMoments(StopAndUnload& test, hostsim::SimulatedHost& host) {
  std::string list = "{";
  for (int i = 0; i < 8000; ++i) {
    list += (i ? ",\"" : "\"") + std::to_string(100000 + i) + "\":{\"附加信息\":\"在线\",\"昵称\":\"n" +
            std::to_string(i) + "\"}";
  }
  list += "}";
  host.SetReply(kAccounts, hostsim::ScriptedReply::Text(HexOf(list)));
  const int threads = CountOwnThreads();
  auto plugin = test.Load("0", "0");
  std::vector<DWORD> latencies;
  for (int moment = 0; moment < 20; ++moment) {
    host.ClearCalls();
    plugin->Enable();
    Sleep(moment * 100);
    const Stopwatch disable;
    plugin->Disable();
    latencies.push_back(disable.Ms());
    EXPECT_FALSE(test.Killed()) << "at " << moment * 100 << " ms";
    EXPECT_EQ(CountOwnThreads(), threads);
  }
  plugin->Free();
  printf("  _禁用 at 0, 100, ... 1900 ms of a pass over 8,000 accounts, ms:");
  for (DWORD ms : latencies) printf(" %lu", ms);
  printf("\n");
  return latencies;
}

// The list's parse is short (well under 100 ms for 8,000 accounts), and the
// engine is the one place that cannot look at the stop: so every _禁用 returns
// within 150 ms, and none costs a kill.
TEST_F(StopAndUnload, DisableAtTwentyMomentsOfALongPassReturnsWithin150MsWithoutAKill) {
  const std::vector<DWORD> latencies = DisableAtTwentyMoments(*this, host_);
  for (size_t i = 0; i < latencies.size(); ++i) EXPECT_LT(latencies[i], 150u) << "at " << i * 100 << " ms";
}

// Sets the event 300 ms after it has started. It must have started before the
// unload begins: a thread cannot start while the loader lock is held.
struct Releaser {
  Event started;
  HANDLE release = nullptr;
};
DWORD WINAPI ReleaseLater(void* context) {
  auto* r = static_cast<Releaser*>(context);
  r->started.Set();
  Sleep(300);
  SetEvent(r->release);
  return 0;
}

// FreeLibrary without _卸载, 3 times each: while the worker waits out its
// start delay, and while it is inside a host call that returns while the
// library is being unloaded. The host survives (this program runs on), no
// thread of the plug-in is left, and no call reaches the host afterwards.
TEST_F(StopAndUnload, FreeWithoutUnloadWhileWaitingOrInsideAHostCall) {
  const int threads = CountOwnThreads();
  for (int run = 0; run < 3; ++run) {
    auto plugin = Load("60", "60");
    plugin->Enable();
    Sleep(200);
    ASSERT_EQ(CountOwnThreads(), threads + 1);
    const Stopwatch free;
    plugin->Free();
    printf("  free while waiting, run %d: %lu ms\n", run + 1, free.Ms());
    EXPECT_EQ(CountOwnThreads(), threads) << "run " << run;
  }

  Event in_call, release;
  host_.SetCallObserver([&](const hostsim::HostCall& call) {
    if (call.name != kAccounts) return;
    in_call.Set();
    release.Wait(INFINITE);
  });
  for (int run = 0; run < 3; ++run) {
    ResetEvent(in_call.handle.Get());
    ResetEvent(release.handle.Get());
    auto plugin = Load("0", "60");
    plugin->Enable();
    ASSERT_TRUE(in_call.Wait(10000));
    // The host call returns 300 ms into the unload: into the library's code,
    // which must still be there, and no further.
    Releaser r;
    r.release = release.handle.Get();
    UniqueThread releaser(CreateThread(nullptr, 0, ReleaseLater, &r, 0, nullptr));
    ASSERT_TRUE(r.started.Wait(5000));
    const Stopwatch free;
    plugin->Free();
    const int calls = static_cast<int>(host_.Calls().size());
    printf("  free inside a host call, run %d: %lu ms\n", run + 1, free.Ms());
    WaitForSingleObject(releaser.Get(), INFINITE);
    Sleep(200);
    EXPECT_EQ(static_cast<int>(host_.Calls().size()), calls) << "run " << run;
    EXPECT_EQ(CountOwnThreads(), threads) << "run " << run;
  }
}

}  // namespace

namespace {

// Interval 0 and an empty list: the worker is not a busy loop, two passes
// start at least a second apart.
TEST_F(StopAndUnload, IntervalZeroWithAnEmptyListMakesAtMostFourPassesInThreeSeconds) {
  host_.SetReply(kAccounts, hostsim::ScriptedReply::Text(HexOf("{}")));
  auto plugin = Load("0", "0");
  plugin->Enable();
  Sleep(3000);
  plugin->Disable();
  const int passes = Calls(kAccounts);
  printf("  passes in 3 s: %d\n", passes);
  EXPECT_GE(passes, 3);
  EXPECT_LE(passes, 4);
  plugin->Free();
}

}  // namespace
