// Nerevo.dll with lists and settings files far beyond the everyday, this
// test playing the host: _禁用 at moments spread over the read and the walk
// of 300,000 accounts (both pause settings) and over the read of three
// million names that are no account, a settings file of 60 MB, and FreeLibrary
// right after an inner _卸载, an inner restart and _启用. A kill shows as the
// line the plug-in logs when it has to end its worker's thread, or (at
// unload, where it logs nothing) as a FreeLibrary that takes the 2-second
// grace.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "bridge/hex_text.h"
#include "loaded_nerevo.h"
#include "win/unique_handle.h"

namespace {

using test::kAccountsFunction;
const char kMayLogIn[] = "账号_可否二次登录";

// Far below the 2 s after which a worker is killed; a stop is expected
// within 200 ms.
constexpr DWORD kStopLimitMs = 700;

DWORD Since(DWORD start) { return GetTickCount() - start; }

struct Event {
  UniqueEvent handle{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  void Set() const { SetEvent(handle.Get()); }
  void Reset() const { ResetEvent(handle.Get()); }
  bool Wait(DWORD ms) const { return WaitForSingleObject(handle.Get(), ms) == WAIT_OBJECT_0; }
};

using WorkerAtScale = test::LoadedNerevo;

// `count` accounts in the state 在线, but the first and the last are
// candidates (the host says no to them): their questions mark the end of
// the list's read and of the walk.
std::string ListHex(int count) {
  std::string list = "{";
  list.reserve(static_cast<size_t>(count) * 48);
  for (int i = 0; i < count; ++i) {
    const bool marker = i == 0 || i == count - 1;
    list.append(i ? ",\"" : "\"").append(std::to_string(100000000 + i)).append("\":{\"附加信息\":\"");
    list.append(marker ? "正在执行缓存登录" : "在线").append("\",\"昵称\":\"n").append(std::to_string(i)).append("\"}");
  }
  list += "}";
  return BytesToHexText(ByteBuffer(list.begin(), list.end()));
}

// When the worker asked for the list and asked about the first and the last
// account, in the tick count; 0 until it has.
struct PassMarks {
  std::atomic<DWORD> list{0}, first{0}, last{0};
  Event listed, first_asked, last_asked;
  int64_t last_account = 0;

  void Reset() {
    list = first = last = 0;
    listed.Reset();
    first_asked.Reset();
    last_asked.Reset();
  }
  void Observe(const hostsim::HostCall& call) {
    if (call.name == kAccountsFunction) {
      list = GetTickCount();
      listed.Set();
    } else if (call.name == kMayLogIn && call.packet.size() == 8) {
      int64_t account = 0;
      for (const uint8_t b : call.packet) account = account << 8 | b;
      if (account == last_account) {
        last = GetTickCount();
        last_asked.Set();
      } else {
        first = GetTickCount();
        first_asked.Set();
      }
    }
  }
};

// _禁用 at the start, the middle and near the end of the read of 300,000
// accounts and, without pauses between accounts that are not offered, of
// the walk over them: each returns within the bound, with no kill and no
// thread left, and the next _启用 offers as before.
TEST_F(WorkerAtScale, DisableAtAnyMomentOfAPassOverThreeHundredThousandAccounts) {
  constexpr int kCount = 300000;
  host_.SetReply(kAccountsFunction, hostsim::ScriptedReply::Text(ListHex(kCount)));
  for (const bool offered_only : {false, true}) {
    SCOPED_TRACE(offered_only ? "仅候选暂停=1" : "仅候选暂停=0");
    PassMarks marks;
    marks.last_account = 100000000 + kCount - 1;
    host_.SetCallObserver([&](const hostsim::HostCall& call) { marks.Observe(call); });
    hostsim::PluginHost& plugin =
        Load(test::SettingsWithoutDelays(60, std::string("仅候选暂停=") + (offered_only ? "1" : "0") + "\r\n"));

    // An undisturbed pass first, for the length of its steps.
    plugin.Enable();
    ASSERT_TRUE(marks.first_asked.Wait(60000));
    if (offered_only) {
      ASSERT_TRUE(marks.last_asked.Wait(60000));
    }
    plugin.Disable();
    // Counted now: the simulator's step guard starts its thread at the first
    // long step.
    const int threads = CountOwnThreads();
    const DWORD read_ms = marks.first - marks.list;
    const DWORD walk_ms = offered_only ? marks.last - marks.first : 0;
    printf("  %s: the list's read took %lu ms, the walk without pauses %lu ms\n",
           offered_only ? "仅候选暂停=1" : "仅候选暂停=0", read_ms, walk_ms);

    struct Moment {
      const char* step;
      const Event* after;
      DWORD delay_ms;
    };
    std::vector<Moment> moments;
    for (const int percent : {0, 50, 95}) moments.push_back({"read", &marks.listed, read_ms * percent / 100});
    if (offered_only) {
      for (const int percent : {0, 50, 95}) moments.push_back({"walk", &marks.first_asked, walk_ms * percent / 100});
    }
    for (const Moment& moment : moments) {
      marks.Reset();
      host_.ClearCalls();
      plugin.Enable();
      ASSERT_TRUE(moment.after->Wait(60000));
      Sleep(moment.delay_ms);
      const DWORD start = GetTickCount();
      plugin.Disable();
      const DWORD took = Since(start);
      printf("    _禁用 %lu ms into the %s: returned after %lu ms\n", moment.delay_ms, moment.step, took);
      EXPECT_LT(took, kStopLimitMs) << moment.step << " +" << moment.delay_ms;
      EXPECT_FALSE(Killed()) << moment.step << " +" << moment.delay_ms;
      EXPECT_EQ(CountOwnThreads(), threads);
    }

    // And the plug-in works on as before.
    marks.Reset();
    plugin.Enable();
    EXPECT_TRUE(marks.first_asked.Wait(60000));
    plugin.Unload();
    EXPECT_EQ(CountOwnThreads(), threads);
    plugin.Free();
  }
}

// Three million members whose names are no account between two accounts that
// are candidates: _禁用 at moments from the start to near the end of the
// list's read returns within the bound, with no kill (the read keeps the
// names it has seen in a few blocks, quick to free).
TEST_F(WorkerAtScale, DisableDuringTheReadOfThreeMillionNamesThatAreNoAccount) {
  constexpr int kOthers = 3000000;
  std::string list = "{\"100000000\":{\"附加信息\":\"正在执行缓存登录\"}";
  list.reserve(static_cast<size_t>(kOthers) * 16);
  for (int i = 0; i < kOthers; ++i) list.append(",\"n").append(std::to_string(i)).append("\":{}");
  list += ",\"100000001\":{\"附加信息\":\"正在执行缓存登录\"}}";
  host_.SetReply(kAccountsFunction, hostsim::ScriptedReply::Text(BytesToHexText(ByteBuffer(list.begin(), list.end()))));
  PassMarks marks;
  marks.last_account = 100000001;
  host_.SetCallObserver([&](const hostsim::HostCall& call) { marks.Observe(call); });
  hostsim::PluginHost& plugin = Load(test::SettingsWithoutDelays(60, "仅候选暂停=1\r\n"));
  plugin.Enable();
  ASSERT_TRUE(marks.last_asked.Wait(60000));  // both accounts, so the list read right
  plugin.Disable();
  const int threads = CountOwnThreads();
  const DWORD read_ms = marks.first - marks.list;
  printf("  the list's read took %lu ms\n", read_ms);
  for (const int percent : {0, 50, 65, 95}) {
    marks.Reset();
    plugin.Enable();
    ASSERT_TRUE(marks.listed.Wait(60000));
    Sleep(read_ms * percent / 100);
    const DWORD start = GetTickCount();
    plugin.Disable();
    const DWORD took = Since(start);
    printf("    _禁用 %d%% into the read: returned after %lu ms\n", percent, took);
    EXPECT_LT(took, kStopLimitMs) << percent;
    EXPECT_FALSE(Killed()) << percent;
    EXPECT_EQ(CountOwnThreads(), threads);
  }
  plugin.Unload();
  plugin.Free();
}

// A settings file of 60 MB (valid delays at its top): the worker reads it as
// missing (the default delays) with one log line, a _禁用 at any moment
// returns at once, and a settings read of another thread afterwards returns.
TEST_F(WorkerAtScale, ASettingsFileOfSixtyMegabytesIsReadAsMissing) {
  std::string settings = "[延迟配置]\r\n启动延迟=0\r\n每次延迟=0\r\n[其他]\r\n";
  const std::string line = "x=" + std::string(96, 'y') + "\r\n";
  while (settings.size() < 60u << 20) settings += line;
  const int threads = CountOwnThreads();
  hostsim::PluginHost& plugin = Load(settings);
  std::vector<DWORD> latencies;
  for (const DWORD moment : {0u, 1u, 5u, 20u, 100u}) {
    host_.ClearCalls();
    plugin.Enable();
    Sleep(moment);
    const DWORD start = GetTickCount();
    plugin.Disable();
    latencies.push_back(Since(start));
    EXPECT_LT(latencies.back(), kStopLimitMs) << moment;
    EXPECT_FALSE(Killed()) << moment;
    EXPECT_EQ(CountOwnThreads(), threads);
  }
  printf("  _禁用 at 0, 1, 5, 20, 100 ms with a 60 MB settings file, ms:");
  for (const DWORD ms : latencies) printf(" %lu", ms);
  printf("\n");

  // What the worker said: the file is too large, and the default start delay.
  host_.ClearCalls();
  plugin.Enable();
  for (const DWORD start = GetTickCount(); LogLines().size() < 2 && Since(start) < 10000;) Sleep(10);
  plugin.Unload();
  const std::vector<std::string> expected = {"Nerevo：配置.ini大于1 MB，按没有配置文件处理（默认设置）",
                                             "60秒后启动自动检测"};
  std::vector<std::string> lines = LogLines();
  if (lines.size() > expected.size()) lines.resize(expected.size());  // the settings line follows
  EXPECT_EQ(lines, expected);
  plugin.Free();

  // Another thread's settings read is not held up by anything left behind.
  test::TempFolder other;
  test::WriteFileBytes(other.File("other.ini"), "[a]\r\nb=c\r\n");
  char value[16] = {};
  const DWORD start = GetTickCount();
  GetPrivateProfileStringA("a", "b", "", value, sizeof value, other.File("other.ini").c_str());
  EXPECT_STREQ(value, "c");
  EXPECT_LT(Since(start), 5000u);
}

// FreeLibrary 0 to 58 ms after a host function that made an inner _卸载 or
// an inner _禁用 + _启用 returned, and right after _启用: 30 runs each, none
// stalls (the 2-second grace would show).
TEST_F(WorkerAtScale, FreeLibraryRightAfterAnInnerUnloadARestartOrAnEnableNeverStalls) {
  enum Case { kInnerUnload, kInnerRestart, kAfterEnable };
  const char* names[] = {"inner _卸载", "inner _禁用 + _启用", "after _启用"};
  const ByteBuffer list = {'{', '"', '1', '"', ':', '{', '}', '}'};
  host_.SetReply(kAccountsFunction, hostsim::ScriptedReply::Text(BytesToHexText(list)));
  const int threads = CountOwnThreads();
  for (const Case c : {kInnerUnload, kInnerRestart, kAfterEnable}) {
    DWORD longest = 0;
    for (int run = 0; run < 30; ++run) {
      hostsim::PluginHost& plugin = Load();
      Event returned;
      std::atomic<bool> first{true};
      host_.SetCallObserver([&](const hostsim::HostCall& call) {
        if (call.name != kAccountsFunction || !first.exchange(false)) return;
        if (c == kInnerUnload) {
          plugin.Unload();
        } else {
          plugin.Disable();
          plugin.Enable();
        }
        returned.Set();
      });
      plugin.Enable();
      if (c != kAfterEnable) {
        ASSERT_TRUE(returned.Wait(10000));
      }
      Sleep(c == kAfterEnable ? run / 3 : run * 2);
      const DWORD start = GetTickCount();
      plugin.Free();
      longest = std::max(longest, Since(start));
      host_.SetCallObserver(nullptr);
      EXPECT_LT(Since(start), kStopLimitMs) << names[c] << ", run " << run;
      EXPECT_FALSE(Killed()) << names[c] << ", run " << run;
      EXPECT_EQ(CountOwnThreads(), threads) << names[c] << ", run " << run;
    }
    printf("  FreeLibrary %s, 30 runs: the longest took %lu ms\n", names[c], longest);
  }
}

}  // namespace
