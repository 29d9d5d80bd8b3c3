// The worker end to end: a copy of Nerevo.dll with its settings file beside
// it, loaded by this test, which plays the host (hostsim's simulated host).
// Timing checks are lower bounds only (a wait that must have happened); no
// upper bound depends on how busy the machine is.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "bridge/hex_text.h"
#include "hostsim/simulated_host.h"
#include "relogin/settings_file.h"
#include "test_support.h"
#include "win/process_threads.h"
#include "win/unique_handle.h"

namespace {

using hostsim::AccountPacket;
using hostsim::HostCall;
using hostsim::PacketAccount;
using hostsim::ScriptedReply;

const char kLog[] = "输出日志";
const char kAccounts[] = "取框架QQ";
const char kMay[] = "账号_可否二次登录";
const char kOnline[] = "账号_上线";

std::string HexOf(const std::string& text) { return BytesToHexText(ByteBuffer(text.begin(), text.end())); }

// In list order: which accounts are candidates is in the comments.
const std::string kAccountList =
    "{"
    "\"10001\":{\"附加信息\":\"正在执行缓存登录\"},"             // candidate, allowed
    "\"10002\":{\"附加信息\":\"登录失败，缓存未失效，请重新登录\"},"  // candidate, refused
    "\"10003\":{\"附加信息\":\"登录失败，缓存未失效，请重新登录 \"},"  // trailing space
    "\"10004\":{\"附加信息\":\"在线\"},"
    "\"10005\":{\"昵称\":\"x\"},"                                 // no 附加信息
    "\"1']; da['10001\":{\"附加信息\":\"正在执行缓存登录\"},"      // quotes and brackets
    "\"10006[0]\":{\"附加信息\":\"正在执行缓存登录\"},"
    "\"3000000000\":{\"附加信息\":\"登录失败，缓存未失效，请重新登录\"},"  // above 2^31, allowed
    "\"4294967297\":{\"附加信息\":\"正在执行缓存登录\"}"            // above 2^32, refused
    "}";
constexpr int kListedAccounts = 9;
const std::vector<int64_t> kCandidates = {10001, 10002, 3000000000, 4294967297};
const std::vector<int64_t> kAllowed = {10001, 3000000000};

class ReloginWorker : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.SetReply(kAccounts, ScriptedReply::Text(HexOf(kAccountList)));
    for (int64_t a : kAllowed) host_.SetReplyWhen(kMay, AccountPacket(a), ScriptedReply::Text("01"));
    host_.SetReplyWhen(kMay, AccountPacket(10002), ScriptedReply::Text("00"));
    host_.SetCallObserver([this](const HostCall& call) {
      std::lock_guard lock(mutex_);
      ticks_.push_back(GetTickCount());
      names_.push_back(call.name);
      if (on_call_) on_call_(call, names_.size());
    });
  }
  void TearDown() override {
    if (disable_) disable_();
    host_.SetCallObserver(nullptr);
    module_.Reset();
  }

  void WriteSettings(const std::string& content) {
    test::WriteFileBytes(folder_.File("配置.ini"), content);
  }

  void LoadAndInit() {
    module_.Reset(LoadLibraryA(folder_.CopyDll().c_str()));
    ASSERT_TRUE(module_);
    auto init = Export<const char*(__stdcall*)(uint32_t)>("Init_Vora");
    enable_ = Export<int32_t(__stdcall*)()>("_启用");
    disable_ = Export<void(__stdcall*)()>("_禁用");
    ASSERT_TRUE(init && enable_ && disable_);
    init(hostsim::SimulatedHost::TableCallbackAddress());
    host_.ClearCalls();
  }
  template <typename F>
  F Export(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_.Get(), name)));
  }

  // Waits (at most `limit_ms`) until the host has seen `count` calls of `name`.
  bool AwaitCalls(const std::string& name, size_t count, DWORD limit_ms) {
    for (const test::Stopwatch watch; watch.Ms() < limit_ms; Sleep(10)) {
      std::lock_guard lock(mutex_);
      if (static_cast<size_t>(std::count(names_.begin(), names_.end(), name)) >= count) return true;
    }
    return false;
  }

  test::TempFolder folder_;
  hostsim::SimulatedHost host_;
  UniqueModule module_;
  int32_t(__stdcall* enable_)() = nullptr;
  void(__stdcall* disable_)() = nullptr;

  std::mutex mutex_;
  std::vector<DWORD> ticks_;        // when each call arrived
  std::vector<std::string> names_;  // ... and of which function
  std::function<void(const HostCall&, size_t)> on_call_;
};

TEST_F(ReloginWorker, PassesOfferSecondLoginsToCandidatesAndTheHostDecides) {
  WriteSettings(test::SettingsWithoutDelays(1));
  // At the second pass's list request the interval is changed to 2 seconds:
  // it applies to the wait after that pass.
  on_call_ = [this](const HostCall& call, size_t) {
    if (call.name == kAccounts && std::count(names_.begin(), names_.end(), kAccounts) == 2) {
      WriteSettings(test::SettingsWithoutDelays(2));
    }
  };
  ASSERT_NO_FATAL_FAILURE(LoadAndInit());
  const int threads = CountOwnThreads();
  ASSERT_EQ(enable_(), 1);
  ASSERT_TRUE(AwaitCalls(kAccounts, 3, 20000));
  const test::Stopwatch disable;
  disable_();
  const DWORD disable_ms = disable.Ms();
  const size_t calls_at_disable = host_.Calls().size();
  EXPECT_EQ(CountOwnThreads(), threads);

  const std::vector<HostCall> calls = host_.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].name, kLog);
  EXPECT_EQ(std::string(calls[0].packet.begin(), calls[0].packet.end()),
            test::Bytes({0, 0, 0, 0, 0, 0, 0, 0x11}) + "0秒后启动自动检测");
  EXPECT_EQ(std::string("0秒后启动自动检测").size(), 0x11u);

  // Split into passes at each list request; check the two complete ones.
  // Beyond the start line the plug-in logs only the settings in effect: at
  // start, and when the interval changed.
  std::vector<size_t> pass_starts;
  int settings_lines = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name == kAccounts) pass_starts.push_back(i);
    if (i == 0 || calls[i].name != kLog) continue;
    EXPECT_EQ(std::string(calls[i].packet.begin() + 8, calls[i].packet.end()).rfind("Nerevo：设置：", 0), 0u);
    ++settings_lines;
  }
  EXPECT_EQ(settings_lines, 2);
  ASSERT_GE(pass_starts.size(), 3u);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<int64_t> asked, online;
    for (size_t i = pass_starts[pass] + 1; i < pass_starts[pass + 1]; ++i) {
      if (calls[i].name == kLog) continue;
      ASSERT_EQ(calls[i].packet.size(), 8u) << calls[i].name;
      if (calls[i].name == kMay) asked.push_back(PacketAccount(calls[i].packet));
      if (calls[i].name == kOnline) {
        online.push_back(PacketAccount(calls[i].packet));
        EXPECT_EQ(calls[i - 1].name, kMay);  // right after the yes, same account
        EXPECT_EQ(calls[i - 1].packet, calls[i].packet);
      }
    }
    EXPECT_EQ(asked, kCandidates) << "pass " << pass + 1;
    EXPECT_EQ(online, kAllowed) << "pass " << pass + 1;
  }

  std::vector<DWORD> ticks;
  {
    std::lock_guard lock(mutex_);
    ticks = ticks_;
  }
  // 100 ms after every account: between asking for 10002 (second in the list)
  // and for 3000000000 (eighth) lie six pauses; a pass, nine.
  auto tick_of = [&](size_t pass, int64_t account) {
    for (size_t i = pass_starts[pass]; i < pass_starts[pass + 1]; ++i) {
      if (calls[i].name == kMay && PacketAccount(calls[i].packet) == account) return ticks[i];
    }
    return DWORD{0};
  };
  EXPECT_GE(tick_of(0, 3000000000) - tick_of(0, 10002), 6 * 100u - 10);
  const DWORD first_gap = ticks[pass_starts[1]] - ticks[pass_starts[0]];
  const DWORD second_gap = ticks[pass_starts[2]] - ticks[pass_starts[1]];
  EXPECT_GE(first_gap, kListedAccounts * 100u + 1000 - 20);
  EXPECT_GE(second_gap, kListedAccounts * 100u + 2000 - 20);  // the new interval
  printf("  pass plus interval: %lu ms (1 s), %lu ms (2 s); disable took %lu ms\n", first_gap, second_gap, disable_ms);

  // Nothing reaches the host once _禁用 has returned.
  Sleep(2500);
  EXPECT_EQ(host_.Calls().size(), calls_at_disable);
}

TEST_F(ReloginWorker, WithoutASettingsFileLogsSixtyAndWaits) {
  ASSERT_NO_FATAL_FAILURE(LoadAndInit());
  const int threads = CountOwnThreads();
  ASSERT_EQ(enable_(), 1);
  Sleep(2500);
  const std::vector<HostCall> calls = host_.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, kLog);
  EXPECT_EQ(std::string(calls[0].packet.begin(), calls[0].packet.end()),
            test::Bytes({0, 0, 0, 0, 0, 0, 0, 0x12}) + "60秒后启动自动检测");
  EXPECT_EQ(calls[1].name, kLog);
  EXPECT_EQ(std::string(calls[1].packet.begin() + 8, calls[1].packet.end()),
            "Nerevo：设置：启动延迟60秒，每次延迟60秒，另加触发状态0个，最多尝试不限，重试间隔0秒，仅候选暂停关，记录结果关");
  const test::Stopwatch disable;
  disable_();  // ends the 60-second wait
  printf("  disable during the start delay took %lu ms\n", disable.Ms());
  EXPECT_EQ(CountOwnThreads(), threads);
  EXPECT_EQ(GetFileAttributesA(folder_.File("配置.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ReloginWorker, ABrokenOrEmptyListOnlyWaits) {
  WriteSettings(test::SettingsWithoutDelays());
  const char* const lists[] = {"", "not json", "[1,2]", "null", "{\"1\":"};
  for (const char* list : lists) {
    host_.SetReply(kAccounts, ScriptedReply::Text(HexOf(list)));
    ASSERT_NO_FATAL_FAILURE(LoadAndInit());
    ASSERT_EQ(enable_(), 1);
    ASSERT_TRUE(AwaitCalls(kAccounts, 3, 20000)) << list;
    disable_();
    for (const HostCall& call : host_.Calls()) {
      EXPECT_TRUE(call.name == kLog || call.name == kAccounts) << list << ": " << call.name;
    }
    module_.Reset();
    disable_ = nullptr;
    std::lock_guard lock(mutex_);
    names_.clear();
    ticks_.clear();
  }
  host_.SetReply(kAccounts, ScriptedReply::Null());  // a null reply
  ASSERT_NO_FATAL_FAILURE(LoadAndInit());
  ASSERT_EQ(enable_(), 1);
  ASSERT_TRUE(AwaitCalls(kAccounts, 3, 20000));
}

// ---- with [重登配置] ----------------------------------------------------------

// The tuning cases: one pass a second or so, over lists of their own.
class TunedWorker : public ReloginWorker {
 protected:
  static std::string List(const std::vector<std::pair<std::string, std::string>>& accounts) {
    std::string list = "{";
    for (const auto& [number, info] : accounts) {
      list += (list.size() > 1 ? ",\"" : "\"") + number + "\":{\"附加信息\":\"" + info + "\"}";
    }
    return list + "}";
  }
  void SetList(const std::string& list) { host_.SetReply(kAccounts, ScriptedReply::Text(HexOf(list))); }

  // Enables, lets `passes` list requests happen (and the pass after the last
  // run), disables.
  void Run(size_t passes) {
    ASSERT_NO_FATAL_FAILURE(LoadAndInit());
    ASSERT_EQ(enable_(), 1);
    ASSERT_TRUE(AwaitCalls(kAccounts, passes + 1, 60000 + 2000 * static_cast<DWORD>(passes)));
    disable_();
  }

  // The accounts asked "may it log in again?", pass by pass.
  std::vector<std::vector<int64_t>> OffersByPass() const {
    std::vector<std::vector<int64_t>> passes;
    for (const HostCall& call : host_.Calls()) {
      if (call.name == kAccounts) passes.emplace_back();
      if (call.name == kMay && !passes.empty()) passes.back().push_back(PacketAccount(call.packet));
    }
    return passes;
  }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const HostCall& call : host_.Calls()) {
      if (call.name == kLog && call.packet.size() >= 8) lines.emplace_back(call.packet.begin() + 8, call.packet.end());
    }
    return lines;
  }
  // The log lines but the settings lines and a pass's counts.
  std::vector<std::string> OutcomeLines() const {
    std::vector<std::string> lines = LogLines();
    std::erase_if(lines, [](const std::string& line) {
      return line.rfind("Nerevo：设置：", 0) == 0 || line.rfind("Nerevo：本轮检测：", 0) == 0;
    });
    return lines;
  }
  // The lines that begin with `start`.
  std::vector<std::string> LinesStarting(const std::string& start) const {
    std::vector<std::string> lines = LogLines();
    std::erase_if(lines, [&start](const std::string& line) { return line.rfind(start, 0) != 0; });
    return lines;
  }
  // When each list request and each offer arrived.
  std::vector<DWORD> TicksOf(const std::string& name) {
    std::lock_guard lock(mutex_);
    std::vector<DWORD> ticks;
    for (size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == name) ticks.push_back(ticks_[i]);
    }
    return ticks;
  }
  static std::vector<int64_t> Ids(std::initializer_list<int64_t> ids) { return ids; }
  // Unloads the plug-in and forgets the calls seen, for another run.
  void UnloadAndForget() {
    module_.Reset();
    disable_ = nullptr;
    std::lock_guard lock(mutex_);
    names_.clear();
    ticks_.clear();
  }
};

TEST_F(TunedWorker, AnExtraTriggerTextIsOfferedAndTextsCloseToItAreNot) {
  WriteSettings(test::SettingsWithoutDelays(0, "触发状态=Offline|東区掉线\r\n"));
  SetList(List({{"1", "Offline"}, {"2", "offline"}, {"3", "Offline "}, {"4", "東区掉线"}, {"5", "区掉线"},
                {"6", "正在执行缓存登录"}}));
  Run(2);
  const auto passes = OffersByPass();
  ASSERT_GE(passes.size(), 2u);
  for (size_t pass = 0; pass < 2; ++pass) EXPECT_EQ(passes[pass], Ids({1, 4, 6})) << "pass " << pass + 1;
}

TEST_F(TunedWorker, AtMostThreeOffersUntilTheAccountIsSeenOnlineAndDropsAgain) {
  WriteSettings(test::SettingsWithoutDelays(0, "最多尝试=3\r\n"));
  const std::string dropped = List({{"10001", "正在执行缓存登录"}});
  SetList(dropped);
  host_.SetReplyWhen(kMay, AccountPacket(10001), ScriptedReply::Text("00"));
  on_call_ = [this, dropped](const HostCall& call, size_t) {
    if (call.name != kAccounts) return;
    const auto lists = std::count(names_.begin(), names_.end(), kAccounts);  // this one included
    if (lists == 5) SetList(List({{"10001", "在线"}}));                     // pass 6 sees it online
    if (lists == 6) SetList(dropped);                                       // and pass 7 dropped again
  };
  Run(8);
  const auto passes = OffersByPass();
  ASSERT_GE(passes.size(), 8u);
  const std::vector<size_t> offers_by_pass = {1, 1, 1, 0, 0, 0, 1, 1};
  for (size_t pass = 0; pass < 8; ++pass) EXPECT_EQ(passes[pass].size(), offers_by_pass[pass]) << "pass " << pass + 1;
}

TEST_F(TunedWorker, RetryGapsDoubleBetweenOffers) {
  WriteSettings(test::SettingsWithoutDelays(1, "重试间隔=2\r\n"));
  SetList(List({{"10001", "正在执行缓存登录"}}));
  ASSERT_NO_FATAL_FAILURE(LoadAndInit());
  ASSERT_EQ(enable_(), 1);
  ASSERT_TRUE(AwaitCalls(kMay, 4, 60000));
  disable_();
  const std::vector<DWORD> offers = TicksOf(kMay);
  ASSERT_GE(offers.size(), 4u);
  // Offered at about 0, 2, 6 and 14 s: no sooner than 2, 4 and 8 s apart, and
  // at the first pass after that (a pass comes every 1.1 s or so).
  const DWORD gaps[] = {offers[1] - offers[0], offers[2] - offers[1], offers[3] - offers[2]};
  printf("  offers %lu ms, %lu ms, %lu ms apart\n", gaps[0], gaps[1], gaps[2]);
  const DWORD least[] = {2000, 4000, 8000};
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(gaps[i], least[i] - 20) << i;
    EXPECT_LT(gaps[i], least[i] + 6000) << i;  // loose: the machine is shared
  }
  const auto passes = OffersByPass();
  EXPECT_GE(passes.size(), 10u);  // passes without an offer in between
}

TEST_F(TunedWorker, PausesFollowOnlyOfferedAccounts) {
  WriteSettings(test::SettingsWithoutDelays(1, "仅候选暂停=1\r\n"));
  std::vector<std::pair<std::string, std::string>> accounts;
  for (int i = 1; i <= 1000; ++i) accounts.emplace_back(std::to_string(i), i == 300 || i == 700 ? "正在执行缓存登录" : "在线");
  SetList(List(accounts));
  Run(2);
  const auto passes = OffersByPass();
  ASSERT_GE(passes.size(), 2u);
  EXPECT_EQ(passes[0], Ids({300, 700}));
  // A pass with 1,000 pauses would take 100 s; this one takes two pauses
  // and the reads of the list, then the 1 s interval.
  const std::vector<DWORD> lists = TicksOf(kAccounts);
  const DWORD gap = lists[1] - lists[0];
  printf("  from one list request to the next: %lu ms\n", gap);
  EXPECT_GE(gap, 1000u + 200u - 20u);
  EXPECT_LT(gap, 20000u);
}

TEST_F(TunedWorker, LogsOneLinePerOutcomeAndNoneWithoutTheKey) {
  SetList(List({{"10001", "正在执行缓存登录"}, {"10002", "登录失败，缓存未失效，请重新登录"}, {"10004", "在线"}}));
  host_.SetReplyWhen(kMay, AccountPacket(10001), ScriptedReply::Text("01"));
  host_.SetReplyWhen(kOnline, AccountPacket(10001), ScriptedReply::Text("01"));
  host_.SetReplyWhen(kMay, AccountPacket(10002), ScriptedReply::Text("00"));
  for (const char* logs : {"1", "0"}) {
    WriteSettings(test::SettingsWithoutDelays(0, std::string("最多尝试=1\r\n记录结果=") + logs + "\r\n"));
    host_.ClearCalls();
    Run(3);
    std::vector<std::string> expected = {"0秒后启动自动检测"};
    if (std::string(logs) == "1") {
      expected.insert(expected.end(), {"Nerevo：账号10001获准二次登录，已上线", "Nerevo：账号10002不可二次登录",
                                       "Nerevo：账号10001已尝试1次，不再重登", "Nerevo：账号10002已尝试1次，不再重登"});
    }
    EXPECT_EQ(OutcomeLines(), expected) << logs;
    // With the key, each pass also counts what it did.
    const std::vector<std::string> counts = LinesStarting("Nerevo：本轮检测：");
    if (std::string(logs) == "1") {
      ASSERT_GE(counts.size(), 3u);
      EXPECT_EQ(counts[0], "Nerevo：本轮检测：账号3个，候选2个，尝试2个，上线1个，暂缓0个，放弃0个");
      EXPECT_EQ(counts[1], "Nerevo：本轮检测：账号3个，候选2个，尝试0个，上线0个，暂缓0个，放弃2个");
      EXPECT_EQ(counts[2], "Nerevo：本轮检测：账号3个，候选2个，尝试0个，上线0个，暂缓2个，放弃0个");
    } else {
      EXPECT_TRUE(counts.empty());
    }
    UnloadAndForget();
  }
}

// The host allows a second login but "账号_上线" answers false (00, or
// nothing): the line says it refused, never that the account is online.
TEST_F(TunedWorker, AnAccountTheHostDoesNotBringOnlineIsNotLoggedAsOnline) {
  SetList(List({{"10001", "正在执行缓存登录"}, {"10002", "正在执行缓存登录"}}));
  host_.SetReplyWhen(kMay, AccountPacket(10001), ScriptedReply::Text("01"));
  host_.SetReplyWhen(kMay, AccountPacket(10002), ScriptedReply::Text("01"));
  host_.SetReplyWhen(kOnline, AccountPacket(10001), ScriptedReply::Text("00"));
  WriteSettings(test::SettingsWithoutDelays(0, "最多尝试=1\r\n记录结果=1\r\n"));
  Run(1);
  const std::vector<std::string> lines = LogLines();
  for (const char* line : {"Nerevo：账号10001获准二次登录，但框架拒绝上线", "Nerevo：账号10002获准二次登录，但框架拒绝上线"}) {
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
  }
  for (const std::string& line : lines) EXPECT_EQ(line.find("已上线"), std::string::npos) << line;
}

// A given-up account stays given up across one, two and ten replies that hold
// no list, and is offered again only after a pass has seen it online.
TEST_F(TunedWorker, ABadListReplyForgetsNoRow) {
  WriteSettings(test::SettingsWithoutDelays(0, "最多尝试=1\r\n记录结果=1\r\n"));
  host_.SetReplyWhen(kMay, AccountPacket(10001), ScriptedReply::Text("00"));
  const std::string dropped = List({{"10001", "正在执行缓存登录"}});
  const char* const bad[] = {"", "{}", "busy"};
  for (const size_t bad_passes : {1u, 2u, 10u}) {
    SetList(dropped);
    // Pass 1 offers, pass 2 gives up, then the bad replies, one pass with the
    // list (left alone), one that sees the account online, one that offers.
    const size_t online_pass = 2 + bad_passes + 2, last = online_pass + 1;
    on_call_ = [&, bad_passes, online_pass](const HostCall& call, size_t) {
      if (call.name != kAccounts) return;
      const size_t lists = std::count(names_.begin(), names_.end(), kAccounts);  // this one included
      const size_t next = lists + 1;
      if (next > 2 && next <= 2 + bad_passes) {
        host_.SetReply(kAccounts, ScriptedReply::Text(HexOf(bad[next % 3])));
      } else if (next == online_pass) {
        SetList(List({{"10001", "在线"}}));
      } else {
        SetList(dropped);
      }
    };
    host_.ClearCalls();
    Run(last);
    const auto passes = OffersByPass();
    ASSERT_GE(passes.size(), last) << bad_passes;
    for (size_t pass = 0; pass < last; ++pass) {
      const size_t expected = pass == 0 || pass + 1 == last ? 1 : 0;
      EXPECT_EQ(passes[pass].size(), expected) << bad_passes << " bad replies, pass " << pass + 1;
    }
    // One given-up line, one line for the run of bad replies; the pass after
    // the last may have begun to give up again.
    const std::vector<std::string> lines = OutcomeLines();
    const std::vector<std::string> expected = {
        "0秒后启动自动检测", "Nerevo：账号10001不可二次登录", "Nerevo：账号10001已尝试1次，不再重登",
        "Nerevo：未取到账号列表（回复为空、不是JSON对象或其中没有账号），各账号的尝试记录不变",
        "Nerevo：账号10001不可二次登录"};
    ASSERT_GE(lines.size(), expected.size()) << bad_passes;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected) << bad_passes;
    on_call_ = nullptr;
    UnloadAndForget();
  }
}

TEST_F(TunedWorker, ValuesThatAreNotPlainNumbersBehaveAsDocumented) {
  SetList(List({{"10001", "正在执行缓存登录"}}));
  host_.SetReplyWhen(kMay, AccountPacket(10001), ScriptedReply::Text("00"));
  const struct {
    std::string value;
    size_t offers;  // in four passes
  } cases[] = {{"abc", 4}, {"-5", 4}, {"3x", 4}, {"2", 2}, {std::string(10000, '9'), 4}, {std::string(10000, 'x'), 4}};
  for (const auto& c : cases) {
    WriteSettings(test::SettingsWithoutDelays(0, "最多尝试=" + c.value + "\r\n"));
    host_.ClearCalls();
    Run(4);
    const auto passes = OffersByPass();
    ASSERT_GE(passes.size(), 4u);
    size_t offers = 0;
    for (size_t pass = 0; pass < 4; ++pass) offers += passes[pass].size();
    EXPECT_EQ(offers, c.offers) << c.value.substr(0, 12) << " (" << c.value.size() << " characters)";
    UnloadAndForget();
  }
}

TEST_F(TunedWorker, AKeyChangedWhileTheWorkerRunsAppliesFromTheNextPass) {
  WriteSettings(test::SettingsWithoutDelays());
  SetList(List({{"10001", "掉线"}}));
  on_call_ = [this](const HostCall& call, size_t) {
    if (call.name == kAccounts && std::count(names_.begin(), names_.end(), kAccounts) == 2) {
      WriteSettings(test::SettingsWithoutDelays(0, "触发状态=掉线\r\n"));
    }
  };
  Run(4);
  const auto passes = OffersByPass();
  ASSERT_GE(passes.size(), 4u);
  EXPECT_TRUE(passes[0].empty());
  EXPECT_TRUE(passes[1].empty());  // the file changed during this pass
  EXPECT_EQ(passes[2], Ids({10001}));
  EXPECT_EQ(passes[3], Ids({10001}));
}

// The settings line at start, again after an edit, and every value that
// means nothing named in it; a file saved as UTF-8 named too (none of its
// keys is found, so the delays are 60 s).
TEST_F(TunedWorker, TheSettingsLineShowsWhatIsInEffectAndNamesWhatIsIgnored) {
  WriteSettings(test::SettingsWithoutDelays(0, "触发状态=离线｜掉线|Offline\r\n最多尝试=３\r\n"));
  SetList(List({{"10001", "在线"}}));
  on_call_ = [&](const HostCall& call, size_t) {
    if (call.name == kAccounts && std::count(names_.begin(), names_.end(), kAccounts) == 1) {
      WriteSettings(test::SettingsWithoutDelays(0, "触发状态=" + std::string(SettingsFile::kLongestTuningValue + 1, 'a') +
                                                       "\r\n最多尝试=2\r\n记录结果=1\r\n"));
    }
  };
  Run(3);
  on_call_ = nullptr;
  const std::vector<std::string> lines = LinesStarting("Nerevo：设置：");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Nerevo：设置：启动延迟0秒，每次延迟0秒，另加触发状态1个，最多尝试不限，重试间隔0秒，"
                       "仅候选暂停关，记录结果关；已忽略：触发状态=“离线｜掉线”（全角竖线）、最多尝试=“３”（全角数字）",
                       "Nerevo：设置：启动延迟0秒，每次延迟0秒，另加触发状态0个，最多尝试2次，重试间隔0秒，"
                       "仅候选暂停关，记录结果开；已忽略：触发状态（超过512KB）",
                   }));
  UnloadAndForget();

  // 启动延迟=0 in UTF-8: read as missing.
  WriteSettings("[\xE5\xBB\xB6\xE8\xBF\x9F\xE9\x85\x8D\xE7\xBD\xAE]\r\n"
                "\xE5\x90\xAF\xE5\x8A\xA8\xE5\xBB\xB6\xE8\xBF\x9F=0\r\n");
  host_.ClearCalls();
  ASSERT_NO_FATAL_FAILURE(LoadAndInit());
  ASSERT_EQ(enable_(), 1);
  ASSERT_TRUE(AwaitCalls(kLog, 2, 20000));
  disable_();
  EXPECT_EQ(LinesStarting("Nerevo：设置："),
            std::vector<std::string>{"Nerevo：设置：启动延迟60秒，每次延迟60秒，另加触发状态0个，最多尝试不限，重试间隔0秒，"
                                     "仅候选暂停关，记录结果关；已忽略：配置文件（UTF-8编码，应为GBK）"});
}

}  // namespace
