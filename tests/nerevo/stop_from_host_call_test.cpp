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
#include "test_support.h"
#include "win/process_threads.h"

namespace {

const char kLog[] = "输出日志";
const char kAccounts[] = "取框架QQ";
const char kKilledLine[] = "Nerevo：工作线程2秒内未退出，已强制结束";

DWORD Since(DWORD start) { return GetTickCount() - start; }

// Polls while `pending` holds, for at most `limit_ms`.
template <typename Pending>
void WaitWhile(Pending pending, DWORD limit_ms = 10000) {
  for (const DWORD start = GetTickCount(); pending() && Since(start) < limit_ms;) Sleep(5);
}

struct StopEntry {
  const char* name;
  void (hostsim::PluginHost::*call)();
};

std::string DllWithoutDelays(const test::TempFolder& folder) {
  test::WriteFileBytes(folder.File("配置.ini"), "[延迟配置]\r\n启动延迟=0\r\n每次延迟=0\r\n");
  return folder.CopyDll();
}

// Nerevo in a folder of its own with both delays 0, handshaken with a
// simulated host; the process's threads counted before it was loaded.
struct LoadedNerevo {
  hostsim::SimulatedHost host;
  test::TempFolder folder;
  const int threads = CountOwnThreads();
  hostsim::PluginHost plugin{DllWithoutDelays(folder)};

  LoadedNerevo() {
    if (plugin.ok()) {
      plugin.Init(reinterpret_cast<hostsim::PluginHost::TableCallback>(hostsim::SimulatedHost::TableCallbackAddress()));
    }
  }
  ~LoadedNerevo() {
    host.SetCallObserver(nullptr);
    plugin.Free();
  }

  // Whether the worker had to be killed: the one line that says so.
  bool Killed() const {
    for (const hostsim::HostCall& call : host.Calls()) {
      if (call.name == kLog && call.packet.size() >= 8 &&
          std::string(call.packet.begin() + 8, call.packet.end()) == kKilledLine) {
        return true;
      }
    }
    return false;
  }
};

TEST(StopFromHostCall, DisableOrUnloadInsideAHostFunctionOnTheWorkersThread) {
  const StopEntry entries[] = {{"_禁用", &hostsim::PluginHost::Disable}, {"_卸载", &hostsim::PluginHost::Unload}};
  for (const StopEntry& entry : entries) {
    SCOPED_TRACE(entry.name);
    LoadedNerevo nerevo;
    ASSERT_TRUE(nerevo.plugin.ok()) << nerevo.plugin.error();
    hostsim::SimulatedHost& host = nerevo.host;
    hostsim::PluginHost& plugin = nerevo.plugin;
    const int threads = nerevo.threads;
    const ByteBuffer list = {'{', '"', '1', '"', ':', '{', '}', ',', '"', '2', '"', ':', '{', '}', '}'};
    host.SetReply(kAccounts, hostsim::ScriptedReply::Text(BytesToHexText(list)));

    std::atomic<bool> stop_inside{true};
    std::atomic<int> account_calls{0};
    std::atomic<DWORD> inner_ms{~0u};
    std::atomic<DWORD> worker_thread{0};
    host.SetCallObserver([&](const hostsim::HostCall& call) {
      if (call.name != kAccounts) return;
      ++account_calls;
      worker_thread = GetCurrentThreadId();
      if (!stop_inside.exchange(false)) return;
      const DWORD start = GetTickCount();
      (plugin.*entry.call)();
      inner_ms = Since(start);
      Sleep(300);  // the host function goes on a while after the stop
    });
    plugin.Enable();
    WaitWhile([&] { return inner_ms == ~0u; });
    ASSERT_NE(inner_ms.load(), ~0u);
    EXPECT_LT(inner_ms.load(), 100u);
    EXPECT_NE(worker_thread.load(), GetCurrentThreadId());

    // The host function returns, and the worker leaves on its own.
    WaitWhile([&] { return CountOwnThreads() != threads; }, 5000);
    EXPECT_EQ(CountOwnThreads(), threads);
    const DWORD start = GetTickCount();
    plugin.Disable();
    EXPECT_LT(Since(start), 100u);
    EXPECT_EQ(account_calls.load(), 1);  // no host call after the stop
    EXPECT_FALSE(nerevo.Killed());

    // A fresh worker runs, and stops as usual.
    plugin.Enable();
    WaitWhile([&] { return account_calls < 2; });
    EXPECT_GE(account_calls.load(), 2);
    EXPECT_EQ(CountOwnThreads(), threads + 1);
    plugin.Unload();
    EXPECT_EQ(CountOwnThreads(), threads);
  }
}

// _禁用 inside the host call, then _启用 from the host's thread while the
// host function still runs: the leaving worker is waited for, and a fresh one
// takes its place.
TEST(StopFromHostCall, EnableWhileTheStoppedWorkerIsStillInsideTheHostFunction) {
  LoadedNerevo nerevo;
  ASSERT_TRUE(nerevo.plugin.ok()) << nerevo.plugin.error();
  hostsim::SimulatedHost& host = nerevo.host;
  hostsim::PluginHost& plugin = nerevo.plugin;
  const int threads = nerevo.threads;
  std::atomic<int> account_calls{0};
  std::atomic<bool> stopped{false};
  host.SetCallObserver([&](const hostsim::HostCall& call) {
    if (call.name != kAccounts || ++account_calls != 1) return;
    plugin.Disable();
    stopped = true;
    Sleep(300);
  });
  plugin.Enable();
  WaitWhile([&] { return !stopped; });
  ASSERT_TRUE(stopped.load());
  const DWORD start = GetTickCount();
  plugin.Enable();  // waits for the old worker's host function to return
  EXPECT_LT(Since(start), 1000u);
  WaitWhile([&] { return account_calls < 2; });
  EXPECT_EQ(account_calls.load(), 2);
  EXPECT_EQ(CountOwnThreads(), threads + 1);
  plugin.Disable();
  EXPECT_EQ(CountOwnThreads(), threads);
}

// _禁用 and then _启用, both inside one host function on the worker's thread:
// the worker cannot wait for itself, so once the host function has returned
// and the worker has left its routine, it runs the routine again on the same
// thread. The plug-in stays enabled with a worker, and stops as usual.
TEST(StopFromHostCall, DisableAndEnableInsideOneHostFunctionKeepAWorker) {
  LoadedNerevo nerevo;
  ASSERT_TRUE(nerevo.plugin.ok()) << nerevo.plugin.error();
  hostsim::SimulatedHost& host = nerevo.host;
  hostsim::PluginHost& plugin = nerevo.plugin;
  const int threads = nerevo.threads;
  std::atomic<int> account_calls{0};
  std::atomic<DWORD> first_thread{0};
  std::atomic<DWORD> later_thread{0};
  host.SetCallObserver([&](const hostsim::HostCall& call) {
    if (call.name != kAccounts) return;
    if (++account_calls != 1) {
      later_thread = GetCurrentThreadId();
      return;
    }
    first_thread = GetCurrentThreadId();
    plugin.Disable();
    plugin.Enable();
    Sleep(300);
  });
  plugin.Enable();
  WaitWhile([&] { return account_calls < 2; });
  ASSERT_GE(account_calls.load(), 2);
  EXPECT_EQ(later_thread.load(), first_thread.load());
  EXPECT_EQ(CountOwnThreads(), threads + 1);
  const DWORD start = GetTickCount();
  plugin.Disable();
  EXPECT_LT(Since(start), 1000u);
  EXPECT_EQ(CountOwnThreads(), threads);
  EXPECT_FALSE(nerevo.Killed());
}

// _禁用 and _启用 inside the host function, then _禁用 from the host's thread
// before the worker has left: the stop is not lost to the restart.
TEST(StopFromHostCall, StopFromTheHostAfterAnInnerRestartIsKept) {
  LoadedNerevo nerevo;
  ASSERT_TRUE(nerevo.plugin.ok()) << nerevo.plugin.error();
  hostsim::SimulatedHost& host = nerevo.host;
  hostsim::PluginHost& plugin = nerevo.plugin;
  const int threads = nerevo.threads;
  std::atomic<int> account_calls{0};
  std::atomic<bool> restarted{false};
  host.SetCallObserver([&](const hostsim::HostCall& call) {
    if (call.name != kAccounts || ++account_calls != 1) return;
    plugin.Disable();
    plugin.Enable();
    restarted = true;
    Sleep(300);
  });
  plugin.Enable();
  WaitWhile([&] { return !restarted; });
  ASSERT_TRUE(restarted.load());
  const DWORD start = GetTickCount();
  plugin.Disable();  // waits for the host function to return; the worker then leaves
  EXPECT_LT(Since(start), 1000u);
  EXPECT_EQ(CountOwnThreads(), threads);
  Sleep(1500);
  EXPECT_EQ(account_calls.load(), 1);
}

// _禁用 from a host thread, and while it waits for the worker, _禁用 or _启用
// inside the host function on the worker's thread: the inner call does not
// wait for the lifecycle the outer one holds (that would keep the worker in
// until the outer wait gives up and kills it); it returns, and the worker
// leaves as soon as the host function returns.
TEST(StopFromHostCall, LifecycleCallOnTheWorkersThreadWhileAHostThreadDisables) {
  for (const bool inner_enable : {false, true}) {
    SCOPED_TRACE(inner_enable ? "_启用" : "_禁用");
    LoadedNerevo nerevo;
    ASSERT_TRUE(nerevo.plugin.ok()) << nerevo.plugin.error();
    hostsim::SimulatedHost& host = nerevo.host;
    hostsim::PluginHost& plugin = nerevo.plugin;
    const int threads = nerevo.threads;
    std::atomic<int> account_calls{0};
    std::atomic<DWORD> outer_ms{~0u};
    std::atomic<DWORD> inner_ms{~0u};
    std::thread outer;
    host.SetCallObserver([&](const hostsim::HostCall& call) {
      if (call.name != kAccounts || ++account_calls != 1) return;
      outer = std::thread([&] {
        const DWORD start = GetTickCount();
        plugin.Disable();
        outer_ms = Since(start);
      });
      Sleep(200);  // the outer _禁用 now holds the lifecycle and waits for this thread
      const DWORD start = GetTickCount();
      if (inner_enable) {
        plugin.Enable();
      } else {
        plugin.Disable();
      }
      inner_ms = Since(start);
    });
    plugin.Enable();
    WaitWhile([&] { return outer_ms == ~0u; });
    ASSERT_NE(outer_ms.load(), ~0u);
    outer.join();
    EXPECT_LT(inner_ms.load(), 100u);
    EXPECT_LT(outer_ms.load(), 1000u);
    EXPECT_EQ(CountOwnThreads(), threads);
    Sleep(1200);
    EXPECT_EQ(account_calls.load(), 1);
    EXPECT_FALSE(nerevo.Killed());
  }
}

}  // namespace
