// Nerevo.dll over a list of 1,000,000 accounts, handed over as the host
// does (hex text of 96 MB), with 仅候选暂停=1 so that the walk runs without
// pauses: how long the list's read and the walk take, how long a _禁用 takes
// at moments spread over both, and the worker's memory (committed private
// bytes summed with VirtualQuery, sampled every few milliseconds from
// another thread): its peak during the pass, and what stays once the pass is
// over and its list released.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/test_support.h"
#include "bridge/hex_text.h"
#include "hostsim/plugin_host.h"
#include "hostsim/simulated_host.h"

namespace {

constexpr int kAccounts = 1000000;
constexpr int64_t kFirstAccount = 1000000000;
const char kAccountsCall[] = "取框架QQ";
const char kMayLogIn[] = "账号_可否二次登录";
const char kKilledLine[] = "Nerevo：工作线程2秒内未退出，已强制结束";

// The first and the last account are candidates (the host says no): their
// questions mark the end of the read and of the walk.
size_t g_hex_bytes = 0;

std::string ListHex() {
  std::string list = "{";
  list.reserve(static_cast<size_t>(kAccounts) * 34);
  for (int i = 0; i < kAccounts; ++i) {
    const bool marker = i == 0 || i == kAccounts - 1;
    list.append(i ? ",\"" : "\"").append(std::to_string(kFirstAccount + i)).append("\":{\"附加信息\":\"");
    list.append(marker ? "正在执行缓存登录" : "在线").append("\"}");
  }
  list += "}";
  std::printf("list: %d accounts, %.1f MB of JSON, %.1f MB as hex text\n", kAccounts, list.size() / 1048576.0,
              list.size() * 3 / 1048576.0);
  std::string hex = BytesToHexText(ByteBuffer(list.begin(), list.end()));
  g_hex_bytes = hex.size();
  return hex;
}

struct Marks {
  std::atomic<DWORD> list{0}, first{0}, last{0};
  HANDLE listed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE first_asked = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE last_asked = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  void Reset() {
    ResetEvent(listed);
    ResetEvent(first_asked);
    ResetEvent(last_asked);
  }
  void Observe(const hostsim::HostCall& call) {
    if (call.name == kAccountsCall) {
      list = GetTickCount();
      SetEvent(listed);
    } else if (call.name == kMayLogIn && call.packet.size() == 8) {
      int64_t account = 0;
      for (const uint8_t b : call.packet) account = account << 8 | b;
      (account == kFirstAccount ? first : last) = GetTickCount();
      SetEvent(account == kFirstAccount ? first_asked : last_asked);
    }
  }
};

// The largest committed total seen while it runs.
struct Sampler {
  std::atomic<bool> running{true};
  std::atomic<uint64_t> peak{0};
  static DWORD WINAPI Main(void* self) {
    auto* s = static_cast<Sampler*>(self);
    while (s->running) {
      const uint64_t now = test::CommittedPrivateBytes();
      if (now > s->peak) s->peak = now;
      Sleep(2);
    }
    return 0;
  }
};

double Mb(uint64_t bytes) { return static_cast<double>(static_cast<int64_t>(bytes)) / 1048576.0; }

bool Killed(const hostsim::SimulatedHost& host) {
  for (const hostsim::HostCall& call : host.Calls()) {
    if (call.name == "输出日志" && call.packet.size() >= 8 &&
        std::string(call.packet.begin() + 8, call.packet.end()) == kKilledLine) {
      return true;
    }
  }
  return false;
}

}  // namespace

int main() {
  hostsim::SimulatedHost host;
  host.SetReply(kAccountsCall, hostsim::ScriptedReply::Text(ListHex()));
  Marks marks;
  host.SetCallObserver([&](const hostsim::HostCall& call) { marks.Observe(call); });
  test::TempFolder folder;
  test::WriteFileBytes(folder.File("配置.ini"),
                       "[延迟配置]\r\n启动延迟=0\r\n每次延迟=60\r\n[重登配置]\r\n仅候选暂停=1\r\n");
  hostsim::PluginHost plugin(folder.CopyDll());
  if (!plugin.ok()) {
    std::printf("cannot load the DLL: %s\n", plugin.error().c_str());
    return 1;
  }
  plugin.Init(reinterpret_cast<hostsim::PluginHost::TableCallback>(hostsim::SimulatedHost::TableCallbackAddress()));

  // One undisturbed pass, sampled.
  for (int run = 0; run < 2; ++run) {
    host.ClearCalls();
    marks.Reset();
    const uint64_t before = test::CommittedPrivateBytes();
    Sampler sampler;
    sampler.peak = before;
    HANDLE thread = CreateThread(nullptr, 0, Sampler::Main, &sampler, 0, nullptr);
    plugin.Enable();
    WaitForSingleObject(marks.last_asked, 120000);
    Sleep(500);  // the pass is over: the worker waits out its interval
    host.ClearCalls();  // the call log's copy of the reply
    const uint64_t after = test::CommittedPrivateBytes();
    sampler.running = false;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    plugin.Disable();
    // The simulated host's own copies of the reply: the one it hands over
    // (kept per thread until the next call) and, at the peak, its call log's.
    std::printf("pass %d: read %lu ms (the host call, its reply's copy and decoding, the read), walk %lu ms; "
                "memory above the idle worker's: peak %.1f MB (%.1f MB less the simulator's two copies of the "
                "reply), after the pass %.2f MB (%.2f MB less the one it keeps)\n",
                run + 1, marks.first - marks.list, marks.last - marks.first, Mb(sampler.peak - before),
                Mb(sampler.peak - before - 2 * g_hex_bytes), Mb(after - before), Mb(after - before - g_hex_bytes));
  }

  // _禁用 at moments spread over the read and the walk.
  const DWORD read_ms = marks.first - marks.list;
  const DWORD walk_ms = marks.last - marks.first;
  DWORD longest = 0;
  bool killed = false;
  std::printf("_禁用 at a moment of the pass, returned after (ms):\n");
  for (const bool walk : {false, true}) {
    std::printf("  %s:", walk ? "walk" : "read");
    for (const int percent : {0, 10, 25, 50, 75, 90, 99}) {
      host.ClearCalls();
      marks.Reset();
      plugin.Enable();
      WaitForSingleObject(walk ? marks.first_asked : marks.listed, 120000);
      Sleep((walk ? walk_ms : read_ms) * percent / 100);
      const DWORD start = GetTickCount();
      plugin.Disable();
      const DWORD took = GetTickCount() - start;
      longest = std::max(longest, took);
      killed = killed || Killed(host);
      std::printf(" %d%% %lu,", percent, took);
    }
    std::printf("\n");
  }
  std::printf("longest _禁用: %lu ms; %s\n", longest, killed ? "a worker was killed" : "no worker was killed");
  plugin.Unload();
  plugin.Free();
  return 0;
}
