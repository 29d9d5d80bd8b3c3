// The plug-in shell in-process, with handlers of the test's own: every entry
// behind its barrier (allocation failure injected at each allocation in
// turn, handlers that throw), and the worker's start and stop (a worker that
// leaves on its own, one stuck in a slow host call, one that never checks its
// stop, an unload while it waits).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/durations.h"
#include "failing_new.h"
#include "hostsim/simulated_host.h"
#include "shell/plugin_shell.h"
#include "shell/plugin_state.h"
#include "shell/worker_control.h"
#include "sample_packets.h"
#include "test_support.h"
#include "win/process_threads.h"
#include "win/unique_handle.h"

namespace {

const PluginIdentity kProbe = {"Probe", "Tester", "2.0", "test handlers"};
const char kLog[] = "输出日志";

// Records what reaches it; what it does besides is set per test.
class ProbeHandlers : public PluginHandlers {
 public:
  std::vector<std::string> seen;
  std::function<void()> on_event = [] {};
  std::function<void(WorkerContext&)> worker;
  bool wants_channel = false;

  void OnEnable(HostApi&) override { Note("enable"); }
  void OnDisable(HostApi&) override { Note("disable"); }
  void OnMenu(HostApi&) override { Note("menu"); }
  bool HasWorker() const override { return static_cast<bool>(worker); }
  void RunWorker(WorkerContext& context) override { worker(context); }
  void OnFriendEvent(HostApi&, const FriendEvent& e) override { Note("friend event " + std::to_string(e.eventType)); }
  void OnFriendMessage(HostApi&, const FriendMessageEvent& e) override { Note("friend message " + e.text1); }
  void OnTempMessage(HostApi&, const TempMessageEvent& e) override { Note("temp message " + e.text1); }
  void OnGroupEvent(HostApi&, const GroupEvent& e) override { Note("group event " + std::to_string(e.eventType)); }
  void OnGroupMessage(HostApi&, const GroupMessageEvent& e) override { Note("group message " + e.text1); }
  void OnSelfEvent(HostApi&, const SelfEvent& e) override { Note("self event " + e.text1); }
  bool WantsChannelMessages() const override { return wants_channel; }
  void OnChannelMessage(HostApi&, const ByteBuffer& b) override { Note("channel " + std::to_string(b.size())); }

 private:
  void Note(const std::string& what) {
    on_event();
    seen.push_back(what);
  }
};

ProbeHandlers* g_probe = nullptr;
PluginHandlers& Probe() { return *g_probe; }

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    StartUp();
    g_probe = &probe_;
    identity_ = ShellInit(kProbe, hostsim::SimulatedHost::TableCallbackAddress());
    ASSERT_FALSE(identity_.empty());
    host_.ClearCalls();
  }
  void TearDown() override {
    StopWorker();
    g_probe = nullptr;
  }

  // The texts of the host log lines since the last call.
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    for (const hostsim::HostCall& call : host_.Calls()) {
      if (call.name == kLog && call.packet.size() >= 8) lines.emplace_back(call.packet.begin() + 8, call.packet.end());
    }
    host_.ClearCalls();
    return lines;
  }

  hostsim::SimulatedHost host_;
  ProbeHandlers probe_;
  std::string identity_;
};

using test::GroupMessageHex;

struct Entry {
  const char* name;
  std::function<void()> call;
  const char* seen;  // what the handlers see when it works (null: nothing)
};

// Each entry is run with memory running out after 0, 1, 2, ... allocations
// of the calling thread, until one run needs no more than it was allowed.
// Every run returns normally (an exception leaving an entry would end this
// program), gives the entry's empty result, and the same call works at once
// when memory is back.
TEST_F(Shell, EveryEntrySurvivesMemoryRunningOutAtEachAllocation) {
  const std::string message = GroupMessageHex("ping");
  probe_.worker = [](WorkerContext& context) { context.Wait(std::chrono::seconds(60)); };
  const Entry entries[] = {
      {"Init_Vora",
       [&] { EXPECT_STREQ(ShellInit(kProbe, hostsim::SimulatedHost::TableCallbackAddress()), identity_.c_str()); },
       nullptr},
      {"_菜单", [] { ShellMenu(Probe); }, "menu"},
      {"_启用", [] { EXPECT_EQ(ShellEnable(Probe), 1); }, "enable"},
      {"_禁用", [] { ShellDisable(Probe, "_禁用"); }, "disable"},
      {"_推送群聊消息", [&] { ShellPush(Probe, PushKind::kGroupMessage, message.c_str()); }, "group message ping"},
      {"_推送好友消息", [] { ShellPush(Probe, PushKind::kFriendMessage, "00 01"); }, "friend message "},
      {"_推送临时消息", [] { ShellPush(Probe, PushKind::kTempMessage, ""); }, "temp message "},
      {"_推送群聊事件", [] { ShellPush(Probe, PushKind::kGroupEvent, "00 00 00 00 00 00 00 01 0B B8"); },
       "group event 3000"},
      {"_推送好友事件", [] { ShellPush(Probe, PushKind::kFriendEvent, nullptr); }, "friend event 0"},
      {"_推送自身事件", [] { ShellPush(Probe, PushKind::kSelfEvent, "zz"); }, "self event "},
  };
  for (const Entry& entry : entries) {
    int runs = 0;
    for (int allowed = 0;; ++allowed, ++runs) {
      // _禁用 needs an enabled plug-in to have anything to do.
      if (std::string(entry.name) == "_禁用") ShellEnable(Probe);
      std::vector<std::string>().swap(probe_.seen);  // no capacity left: the handler's note allocates
      bool failed = false;
      {
        const test::FailingAllocations no_memory(allowed);
        entry.call();
        failed = test::AllocationFailed();
      }
      if (!failed) break;
      ASSERT_LT(runs, 10000) << entry.name;
      // Memory is back: the same call works.
      if (std::string(entry.name) == "_禁用") ShellEnable(Probe);
      std::vector<std::string>().swap(probe_.seen);
      entry.call();
      if (entry.seen) {
        EXPECT_EQ(probe_.seen, std::vector<std::string>{entry.seen}) << entry.name << " after " << allowed;
      }
      ShellDisable(Probe, "_禁用");
    }
    EXPECT_GT(runs, 0) << entry.name << " allocates nothing";
    ShellDisable(Probe, "_禁用");
  }
}

TEST_F(Shell, AHandlerThatThrowsCostsOneLogLineAndTheNextCallWorks) {
  int throws = 2;
  probe_.on_event = [&] {
    if (throws == 2) {
      --throws;
      throw std::runtime_error("boom");
    }
    if (throws == 1) {
      --throws;
      throw std::bad_alloc();
    }
  };
  const std::string message = GroupMessageHex("ping");
  ShellPush(Probe, PushKind::kGroupMessage, message.c_str());
  ShellMenu(Probe);
  ShellPush(Probe, PushKind::kGroupMessage, message.c_str());
  EXPECT_EQ(probe_.seen, std::vector<std::string>{"group message ping"});
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Probe：_推送群聊消息未完成（boom）", "Probe：_菜单未完成（内存不足）"}));
}

TEST_F(Shell, TheChannelPushDecodesNothingUnlessAsked) {
  ShellPush(Probe, PushKind::kChannelMessage, "01 02 03");
  EXPECT_TRUE(probe_.seen.empty());
  probe_.wants_channel = true;
  ShellPush(Probe, PushKind::kChannelMessage, "01 02 03");
  EXPECT_EQ(probe_.seen, std::vector<std::string>{"channel 3"});
}

// ---- the worker ------------------------------------------------------------

using test::Stopwatch;

// A stop that waits out the grace (kStopGraceMs) for a worker that could
// leave is the fault the bounds below guard against: half of it is far above
// what a stop that does not wait takes, and far below the fault.
constexpr DWORD kWellWithinGraceMs = kStopGraceMs / 2;

TEST_F(Shell, AWorkerThatWaitsLeavesOnItsOwnAtOnce) {
  std::atomic<bool> left{false};
  probe_.worker = [&](WorkerContext& context) {
    EXPECT_FALSE(context.StopRequested());
    EXPECT_FALSE(context.Wait(std::chrono::seconds(60)));  // ended by the stop
    EXPECT_TRUE(context.StopRequested());
    context.Host().OutputLog("not sent");  // a stopping worker makes no host call
    left = true;
  };
  const int terminations = WorkerTerminations();
  ASSERT_TRUE(StartWorker(probe_));
  Sleep(100);
  const Stopwatch stop;
  EXPECT_EQ(StopWorker(), WorkerExit::kLeft);
  EXPECT_LT(stop.Ms(), kWellWithinGraceMs);
  EXPECT_TRUE(left);
  EXPECT_EQ(WorkerTerminations(), terminations);
  EXPECT_TRUE(LogLines().empty());
  EXPECT_EQ(StopWorker(), WorkerExit::kNone);
}

TEST_F(Shell, AWorkerInASlowHostCallIsWaitedForAndOneThatNeverChecksIsEnded) {
  const UniqueEvent in_call(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  // The slow call ends halfway between no wait and the grace: waited for,
  // and well before the kill.
  constexpr DWORD kSlowMs = kStopGraceMs / 2;
  host_.SetCallObserver([&](const hostsim::HostCall& call) {
    if (call.name != "取框架QQ") return;
    SetEvent(in_call.Get());
    Sleep(kSlowMs);
  });
  probe_.worker = [](WorkerContext& context) {
    context.Host().GetFrameworkAccounts();
    context.Wait(std::chrono::seconds(60));
  };
  const int terminations = WorkerTerminations();
  ASSERT_TRUE(StartWorker(probe_));
  ASSERT_EQ(WaitForSingleObject(in_call.Get(), 5000), WAIT_OBJECT_0);
  Stopwatch stop;
  EXPECT_EQ(StopWorker(), WorkerExit::kLeft);
  EXPECT_GE(stop.Ms(), kSlowMs - kSlowMs / 4);
  EXPECT_LT(stop.Ms(), kSlowMs + (kStopGraceMs - kSlowMs) / 2);
  EXPECT_EQ(WorkerTerminations(), terminations);
  host_.SetCallObserver(nullptr);

  probe_.worker = [](WorkerContext&) {
    for (;;) Sleep(10);  // never looks at its stop
  };
  ASSERT_TRUE(StartWorker(probe_));
  stop.Restart();
  EXPECT_EQ(StopWorker(), WorkerExit::kEnded);
  EXPECT_GE(stop.Ms(), kStopGraceMs - 50);
  EXPECT_LT(stop.Ms(), kStopGraceMs + kStopGraceMs / 2);
  EXPECT_EQ(WorkerTerminations(), terminations + 1);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Probe：工作线程2秒内未退出，已强制结束"});
}

TEST_F(Shell, AWorkerThatThrowsEndsWithOneLogLine) {
  probe_.worker = [](WorkerContext&) { throw std::runtime_error("worker boom"); };
  ASSERT_TRUE(StartWorker(probe_));
  for (int i = 0; i < 100 && host_.Calls().empty(); ++i) Sleep(20);
  EXPECT_EQ(StopWorker(), WorkerExit::kLeft);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Probe：工作线程未完成（worker boom）"});
}

// At an unload the worker is halted at its next check and its thread ended;
// it runs nothing of its own after the check.
TEST_F(Shell, AtUnloadAWaitingWorkerHaltsAtItsNextCheck) {
  std::atomic<bool> ran_on{false};
  probe_.worker = [&](WorkerContext& context) {
    context.Wait(std::chrono::seconds(60));
    ran_on = true;
  };
  const int terminations = WorkerTerminations();
  const int threads = CountOwnThreads();
  ASSERT_TRUE(StartWorker(probe_));
  Sleep(100);
  const Stopwatch stop;
  EXPECT_EQ(StopWorkerAtUnload(), WorkerExit::kLeft);
  EXPECT_LT(stop.Ms(), kWellWithinGraceMs);
  EXPECT_FALSE(ran_on);
  EXPECT_EQ(WorkerTerminations(), terminations + 1);
  EXPECT_EQ(CountOwnThreads(), threads);
}

// StopRequested only answers: a worker that polls it runs on to its end, and
// at an unload it halts where its routine ends, at once.
TEST_F(Shell, AtUnloadAWorkerThatOnlyAsksRunsToItsEndAndHaltsThere) {
  std::atomic<bool> left{false};
  probe_.worker = [&](WorkerContext& context) {
    while (!context.StopRequested()) Sleep(5);
    left = true;
  };
  const int terminations = WorkerTerminations();
  ASSERT_TRUE(StartWorker(probe_));
  Sleep(100);
  const Stopwatch stop;
  EXPECT_EQ(StopWorkerAtUnload(), WorkerExit::kLeft);
  EXPECT_LT(stop.Ms(), kWellWithinGraceMs);
  EXPECT_TRUE(left);
  EXPECT_EQ(WorkerTerminations(), terminations + 1);
}

TEST_F(Shell, TheWorkerHasItsOwnStackReserve) {
  std::atomic<SIZE_T> reserve{0};
  probe_.worker = [&](WorkerContext&) {
    MEMORY_BASIC_INFORMATION here{};
    VirtualQuery(&here, &here, sizeof here);
    // The stack's whole reservation: every region of the allocation this
    // frame lies in, from its bottom up.
    SIZE_T size = 0;
    MEMORY_BASIC_INFORMATION region{};
    auto* at = static_cast<const char*>(here.AllocationBase);
    while (VirtualQuery(at, &region, sizeof region) && region.AllocationBase == here.AllocationBase) {
      size += region.RegionSize;
      at += region.RegionSize;
    }
    reserve = size;
  };
  ASSERT_TRUE(StartWorker(probe_));
  StopWorker();
  EXPECT_GE(reserve.load(), kWorkerStackReserve);
}

}  // namespace
