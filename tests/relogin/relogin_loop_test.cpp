// The worker's loop against a scripted environment: the order of its host
// calls, reads and waits, which accounts get a second login, and how it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "relogin/relogin_loop.h"
#include "relogin/relogin_tuning.h"

namespace {

// Records every call but the tuning reads as one line; answers from its
// fields. A wait is written in seconds when it is whole seconds (the delays),
// else in milliseconds (the pauses); Wait returns false (stop) once
// `seconds_waits_allowed` waits in seconds have been made and another is
// asked for, or when `stop_on_wait` says so. Its clock moves only by the
// waits.
class ScriptedEnvironment : public ReloginEnvironment {
 public:
  std::string accounts;
  std::set<int64_t> allowed;
  std::set<int64_t> online_fails;  // "账号_上线" reports failure for these
  std::map<std::string, std::string> settings;
  std::map<std::string, std::string> tuning;  // [重登配置]; missing keys read empty
  std::set<std::string> too_long;             // keys of [重登配置] read as too long
  FileEncoding encoding = FileEncoding::kGbk;
  int seconds_waits_allowed = 2;  // the start delay and one interval
  std::function<bool(int call)> stop_on_wait = [](int) { return false; };
  std::function<void(int seconds_wait)> after_seconds_wait = [](int) {};
  std::vector<std::string> calls;
  std::vector<int64_t> offer_times_ms;  // the clock at each "may"

  void OutputLog(const GbkText& message) override { calls.push_back("log " + message); }
  GbkText GetFrameworkAccounts() override {
    calls.push_back("accounts");
    return accounts;
  }
  bool CanLoginAgain(int64_t account) override {
    calls.push_back("may " + std::to_string(account));
    offer_times_ms.push_back(now_.count());
    return allowed.count(account) > 0;
  }
  bool BringOnline(int64_t account) override {
    calls.push_back("online " + std::to_string(account));
    return online_fails.count(account) == 0;
  }
  GbkText ReadSetting(const GbkText& key) override {
    calls.push_back("read " + key);
    auto it = settings.find(key);
    return it == settings.end() ? "60" : it->second;
  }
  TuningText ReadTuning(const GbkText& key) override {
    if (too_long.count(key)) return TuningText({}, true);
    auto it = tuning.find(key);
    return it == tuning.end() ? "" : it->second;
  }
  FileEncoding SettingsEncoding() override { return encoding; }
  GbkText PluginName() override { return "Nerevo"; }
  std::chrono::milliseconds Now() override { return now_; }
  bool KeepGoing() override {
    ++stop_checks;
    return keep_going(stop_checks);
  }
  std::function<bool(int check)> keep_going = [](int) { return true; };
  int stop_checks = 0;
  bool Wait(std::chrono::milliseconds duration) override {
    const int64_t ms = duration.count();
    const bool in_seconds = ms % 1000 == 0;
    calls.push_back("wait " + (in_seconds ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"));
    if (stop_on_wait(++waits_)) return false;
    if (ms > 0) now_ += duration;
    if (!in_seconds) return true;
    if (seconds_waits_ == seconds_waits_allowed) return false;
    after_seconds_wait(++seconds_waits_);
    return true;
  }

  // The calls of one kind ("may", "online", "log", "wait"), in order.
  std::vector<std::string> CallsOf(const std::string& kind) const {
    std::vector<std::string> picked;
    for (const std::string& call : calls) {
      if (call.compare(0, kind.size() + 1, kind + " ") == 0) picked.push_back(call);
    }
    return picked;
  }
  // The log lines of outcomes: neither the start line, the settings lines
  // nor the lines of a pass's counts.
  std::vector<std::string> OutcomeLogs() const {
    std::vector<std::string> picked;
    for (const std::string& call : CallsOf("log")) {
      if (call.rfind("log Nerevo：设置：", 0) != 0 && call.rfind("log Nerevo：本轮检测：", 0) != 0 &&
          call.find(kStartLogSuffix) == std::string::npos) {
        picked.push_back(call);
      }
    }
    return picked;
  }
  // The log lines that begin with `start` ("Nerevo：本轮检测：", say).
  std::vector<std::string> LogsStarting(const std::string& start) const {
    std::vector<std::string> picked;
    for (const std::string& call : CallsOf("log")) {
      if (call.rfind("log " + start, 0) == 0) picked.push_back(call);
    }
    return picked;
  }

 private:
  int waits_ = 0;
  int seconds_waits_ = 0;
  std::chrono::milliseconds now_{0};
};

// The settings line, as a log call, for delays of `start` and `interval`
// seconds and no tuning, or with `rest` after the delays.
std::string SettingsLog(int start, int interval,
                        const std::string& rest = "另加触发状态0个，最多尝试不限，重试间隔0秒，仅候选暂停关，记录结果关") {
  return "log Nerevo：设置：启动延迟" + std::to_string(start) + "秒，每次延迟" + std::to_string(interval) + "秒，" + rest;
}

const std::string kAccountList =
    "{"
    "\"10001\":{\"附加信息\":\"正在执行缓存登录\",\"昵称\":\"a\"},"
    "\"10002\":{\"附加信息\":\"登录失败，缓存未失效，请重新登录\"},"
    "\"10003\":{\"附加信息\":\"正在执行缓存登录 \"},"  // trailing space
    "\"10004\":{\"附加信息\":\"在线\"},"
    "\"10005\":{},"                                    // no extra information
    "\"10006\":{\"附加信息\":\"登录失败，缓存未失效，请重新登录\"},"
    "\"4294967297\":{\"附加信息\":\"正在执行缓存登录\"},"  // above 2^32
    "\"1']; da['10001\":{\"附加信息\":\"正在执行缓存登录\"},"
    "\"1\\\"2\":{\"附加信息\":\"正在执行缓存登录\"},"
    "\"9[1]\":{\"附加信息\":\"正在执行缓存登录\"},"
    "\"7\\\\\":{\"附加信息\":\"正在执行缓存登录\"},"
    "\"abc\":{\"附加信息\":\"登录失败，缓存未失效，请重新登录\"}"
    "}";

TEST(ReloginLoop, OnePassOffersSecondLoginsToCandidatesOnly) {
  ScriptedEnvironment env;
  env.accounts = kAccountList;
  env.allowed = {10001, 4294967297, 0};
  env.settings = {{"启动延迟", "0"}, {"每次延迟", "1"}};
  RunReloginLoop(env);

  const std::vector<std::string> expected = {
      "read 启动延迟", "log 0秒后启动自动检测", "read 启动延迟", "read 每次延迟", SettingsLog(0, 1), "wait 0 s",
      "accounts",
      "may 10001", "online 10001", "wait 100 ms",
      "may 10002", "wait 100 ms",                      // the host says no
      "wait 100 ms",                                   // 10003: trailing space
      "wait 100 ms",                                   // 10004: another text
      "wait 100 ms",                                   // 10005: none at all
      "may 10006", "wait 100 ms",
      "may 4294967297", "online 4294967297", "wait 100 ms",
      "wait 100 ms", "wait 100 ms", "wait 100 ms", "wait 100 ms",  // names that are no account
      "wait 100 ms",                                   // not a number: skipped
      "read 每次延迟", "wait 1 s",
      "accounts",
  };
  ASSERT_GE(env.calls.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(env.calls.begin(), env.calls.begin() + expected.size()), expected);
}

TEST(ReloginLoop, EveryPassReadsTheListAndTheIntervalAfresh) {
  ScriptedEnvironment env;
  env.accounts = "{\"5\":{\"附加信息\":\"正在执行缓存登录\"}}";
  env.allowed = {5};
  env.settings = {{"启动延迟", " 30s"}, {"每次延迟", "2"}};
  env.after_seconds_wait = [&env](int n) {
    if (n != 2) return;
    env.settings.insert_or_assign("每次延迟", "7");  // changed in the window meanwhile
    env.accounts.assign("not json");
  };
  RunReloginLoop(env);
  const std::vector<std::string> expected = {
      "read 启动延迟", "log  30s秒后启动自动检测", "read 启动延迟", "read 每次延迟",
      SettingsLog(30, 2, "另加触发状态0个，最多尝试不限，重试间隔0秒，仅候选暂停关，记录结果关；"
                         "已忽略：启动延迟=“ 30s”（数字后有多余字符，按30秒）"),
      "wait 30 s",
      "accounts", "may 5", "online 5", "wait 100 ms", "read 每次延迟", "wait 2 s",
      "accounts", "read 每次延迟",  // an unparsable list: nothing to visit
      SettingsLog(30, 7, "另加触发状态0个，最多尝试不限，重试间隔0秒，仅候选暂停关，记录结果关；"
                         "已忽略：启动延迟=“ 30s”（数字后有多余字符，按30秒）"),
      "wait 7 s",
  };
  EXPECT_EQ(env.calls, expected);
}

TEST(ReloginLoop, DelayTextsBecomeWholeSeconds) {
  const std::string plain = "另加触发状态0个，最多尝试不限，重试间隔0秒，仅候选暂停关，记录结果关";
  const struct {
    const char* text;
    const char* wait;
    int shown;
    std::string named;  // after the tuning, in the settings line
  } cases[] = {{"", "wait 0 s", 0, ""},
               {"abc", "wait 0 s", 0, "；已忽略：启动延迟=“abc”（不是数字，按0秒）"},
               {"-5", "wait -5 s", 0, ""},
               {"2.5", "wait 2 s", 2, "；已忽略：启动延迟=“2.5”（数字后有多余字符，按2秒）"},
               {"３０", "wait 0 s", 0, "；已忽略：启动延迟=“３０”（全角数字，按0秒）"},
               {"99999999999", "wait 2147483647 s", 2147483647, ""}};
  for (const auto& c : cases) {
    ScriptedEnvironment env;
    env.settings = {{"启动延迟", c.text}};
    env.seconds_waits_allowed = 0;
    RunReloginLoop(env);
    const std::vector<std::string> expected = {"read 启动延迟", std::string("log ") + c.text + "秒后启动自动检测",
                                               "read 启动延迟", "read 每次延迟", SettingsLog(c.shown, 60, plain + c.named),
                                               c.wait};
    EXPECT_EQ(env.calls, expected) << c.text;
  }
}

TEST(ReloginLoop, LeavesAtTheFirstWaitThatReportsAStop) {
  ScriptedEnvironment env;
  env.accounts = kAccountList;
  env.allowed = {10001, 10006};
  env.settings = {{"启动延迟", "0"}};
  env.stop_on_wait = [](int call) { return call == 2; };  // the pause after the first account
  RunReloginLoop(env);
  const std::vector<std::string> expected = {
      "read 启动延迟", "log 0秒后启动自动检测", "read 启动延迟", "read 每次延迟", SettingsLog(0, 60), "wait 0 s",
      "accounts", "may 10001", "online 10001", "wait 100 ms",
  };
  EXPECT_EQ(env.calls, expected);
}

// A pass that throws is abandoned with one log line giving the reason; the
// loop goes on after the interval.
TEST(ReloginLoop, APassThatFailsCostsOneLogLineAndTheLoopGoesOn) {
  class FailingList : public ScriptedEnvironment {
   public:
    GbkText GetFrameworkAccounts() override {
      ScriptedEnvironment::GetFrameworkAccounts();
      if (++lists_ == 1) throw std::bad_alloc();
      throw std::runtime_error("列表坏了");
    }

   private:
    int lists_ = 0;
  };
  FailingList env;
  env.settings = {{"启动延迟", "0"}, {"每次延迟", "3"}};
  RunReloginLoop(env);
  const std::vector<std::string> expected = {
      "read 启动延迟", "log 0秒后启动自动检测", "read 启动延迟", "read 每次延迟", SettingsLog(0, 3), "wait 0 s",
      "accounts", "log 本轮检测未完成（内存不足）", "read 每次延迟", "wait 3 s",
      "accounts", "log 本轮检测未完成（列表坏了）", "read 每次延迟", "wait 3 s",
  };
  EXPECT_EQ(env.calls, expected);
}

// ---- with [重登配置] ----------------------------------------------------------

// One account in every pass, in the state `info`.
std::string OneAccount(const std::string& number, const std::string& info) {
  return "{\"" + number + "\":{\"附加信息\":\"" + info + "\"}}";
}

TEST(ReloginLoop, MissingEmptyOrZeroTuningChangesNothing) {
  auto run = [](const std::map<std::string, std::string>& tuning) {
    ScriptedEnvironment env;
    // With two accounts whose state is 0, as a text and as a number: a
    // trigger text of 0 would make them candidates.
    env.accounts = "{\"20001\":{\"附加信息\":\"0\"},\"20002\":{\"附加信息\":0}," + kAccountList.substr(1);
    env.allowed = {10001, 4294967297, 0, 20001, 20002};
    env.settings = {{"启动延迟", "0"}, {"每次延迟", "1"}};
    env.seconds_waits_allowed = 4;
    env.tuning = tuning;
    RunReloginLoop(env);
    // Not the settings line: it names a value that means nothing (abc).
    std::vector<std::string> calls = env.calls;
    std::erase_if(calls, [](const std::string& call) { return call.rfind("log Nerevo：设置：", 0) == 0; });
    return calls;
  };
  const std::vector<std::string> plain = run({});
  EXPECT_EQ(std::count(plain.begin(), plain.end(), "accounts"), 4);
  for (const char* value : {"", "0", "-0", "abc", "-7"}) {
    EXPECT_EQ(run({{"触发状态", std::string(value) == "0" ? "0" : ""}, {"最多尝试", value}, {"重试间隔", value}, {"仅候选暂停", value},
                   {"记录结果", value}}),
              plain)
        << value;
  }
  EXPECT_EQ(run({{"触发状态", "|||"}}), plain);
}

TEST(ReloginLoop, ExtraTriggerTextsAreWholeTextsCutInWholeCharacters) {
  ScriptedEnvironment env;
  // 東 is 96 7C in GBK: its second byte is the separator's, and the text
  // must stay whole. The fixed text among them is still offered once.
  env.tuning = {{"触发状态", "|Offline|東区掉线||正在执行缓存登录|"}};
  env.accounts =
      "{"
      "\"1\":{\"附加信息\":\"Offline\"},"
      "\"2\":{\"附加信息\":\"offline\"},"    // another letter case
      "\"3\":{\"附加信息\":\"Offline \"},"   // a trailing blank
      "\"4\":{\"附加信息\":\"東区掉线\"},"
      "\"5\":{\"附加信息\":\"区掉线\"},"     // what a split inside 東 would leave
      "\"6\":{\"附加信息\":\"正在执行缓存登录\"},"
      "\"7\":{\"附加信息\":\"登录失败，缓存未失效，请重新登录\"},"
      "\"8\":{\"附加信息\":\"\"},"           // the empty pieces count for nothing
      "\"9\":{}"
      "}";
  env.allowed = {4};
  env.settings = {{"启动延迟", "0"}};
  env.seconds_waits_allowed = 1;
  RunReloginLoop(env);
  EXPECT_EQ(env.CallsOf("may"), (std::vector<std::string>{"may 1", "may 4", "may 6", "may 7"}));
  EXPECT_EQ(env.CallsOf("online"), std::vector<std::string>{"online 4"});
  EXPECT_EQ(env.CallsOf("wait").size(), 1u + 9u + 1u);  // start delay, a pause per account, interval
}

TEST(ReloginLoop, AtMostSoManyOffersInARowUntilSeenInAnotherState) {
  ScriptedEnvironment env;
  env.tuning = {{"最多尝试", "3"}, {"记录结果", "1"}};
  env.settings = {{"启动延迟", "0"}, {"每次延迟", "1"}};
  env.accounts = OneAccount("10001", "正在执行缓存登录");
  env.seconds_waits_allowed = 9;  // the start delay and eight intervals: nine passes
  std::vector<size_t> mays_before_pass;
  env.after_seconds_wait = [&env, &mays_before_pass](int n) {
    mays_before_pass.push_back(env.CallsOf("may").size());
    // Called before pass n.
    if (n == 7) env.accounts = OneAccount("10001", "在线");
    if (n == 8) env.accounts = OneAccount("10001", "登录失败，缓存未失效，请重新登录");  // dropped again
  };
  RunReloginLoop(env);
  // Passes 1-3 offer, 4-6 leave it alone, 7 sees it online, 8 and 9 offer again.
  EXPECT_EQ(mays_before_pass, (std::vector<size_t>{0, 1, 2, 3, 3, 3, 3, 3, 4}));
  EXPECT_EQ(env.CallsOf("may").size(), 5u);
  EXPECT_EQ(env.OutcomeLogs(), (std::vector<std::string>{
                                    "log Nerevo：账号10001不可二次登录",
                                    "log Nerevo：账号10001不可二次登录",
                                    "log Nerevo：账号10001不可二次登录",
                                    "log Nerevo：账号10001已尝试3次，不再重登",  // once, in pass 4
                                    "log Nerevo：账号10001不可二次登录",
                                    "log Nerevo：账号10001不可二次登录",
                                }));
}

TEST(ReloginLoop, RetryGapsDoubleFromTheSetting) {
  ScriptedEnvironment env;
  env.tuning = {{"重试间隔", "2"}};
  env.settings = {{"启动延迟", "0"}, {"每次延迟", "1"}};
  env.accounts = OneAccount("10001", "正在执行缓存登录");
  env.seconds_waits_allowed = 16;
  RunReloginLoop(env);
  // A pass takes its 100 ms pause and the 1 s interval: the account is seen
  // every 1.1 s, and offered once 2, then 4, then 8 s have passed.
  EXPECT_EQ(env.offer_times_ms, (std::vector<int64_t>{0, 2200, 6600, 15400}));
}

TEST(ReloginLoop, RetryGapDoublesUpToAnHour) {
  const struct {
    const char* setting;
    int32_t offers;
    int64_t gap_ms;
  } cases[] = {{"", 1, 0},           {"0", 5, 0},          {"2", 1, 2000},       {"2", 2, 4000},
               {"2", 3, 8000},       {"2", 12, 3600000},   {"2", 2000000000, 3600000},
               {"3000", 1, 3000000}, {"3000", 2, 3600000}, {"99999999999", 1, 3600000}, {"-5", 3, 0}};
  for (const auto& c : cases) {
    const ReloginTuning tuning = ReadReloginTuning([&](const char* key) {
      return std::string(key) == "重试间隔" ? GbkText(c.setting) : GbkText();
    });
    EXPECT_EQ(tuning.RetryGap(c.offers).count(), c.gap_ms) << c.setting << " after " << c.offers;
  }
}

TEST(ReloginLoop, PausesOnlyAfterOfferedAccountsWhenAsked) {
  std::string list = "{";
  for (int i = 1; i <= 1000; ++i) {
    const bool candidate = i == 10 || i == 900;
    list += (i > 1 ? ",\"" : "\"") + std::to_string(i) + "\":{\"附加信息\":\"" +
            (candidate ? "正在执行缓存登录" : "在线") + "\"}";
  }
  list += "}";
  ScriptedEnvironment env;
  env.tuning = {{"仅候选暂停", "1"}};
  env.settings = {{"启动延迟", "0"}, {"每次延迟", "5"}};
  env.accounts = list;
  env.seconds_waits_allowed = 1;
  RunReloginLoop(env);
  EXPECT_EQ(env.CallsOf("wait"), (std::vector<std::string>{"wait 0 s", "wait 100 ms", "wait 100 ms", "wait 5 s"}));
  EXPECT_EQ(env.CallsOf("may"), (std::vector<std::string>{"may 10", "may 900"}));
}

TEST(ReloginLoop, WithoutPausesPassesStillStartASecondApart) {
  ScriptedEnvironment env;
  env.tuning = {{"仅候选暂停", "1"}};
  env.settings = {{"启动延迟", "0"}, {"每次延迟", "0"}};
  env.accounts = OneAccount("1", "在线");
  env.seconds_waits_allowed = 1;
  RunReloginLoop(env);
  EXPECT_EQ(env.CallsOf("wait"), (std::vector<std::string>{"wait 0 s", "wait 1 s"}));
}

TEST(ReloginLoop, LogsEachOutcomeOnlyWhenAsked) {
  for (const char* value : {"1", "0"}) {
    ScriptedEnvironment env;
    env.tuning = {{"记录结果", value}};
    env.settings = {{"启动延迟", "0"}};
    env.accounts = kAccountList;
    env.allowed = {10001, 0};
    env.seconds_waits_allowed = 1;
    RunReloginLoop(env);
    const bool on = std::string(value) == "1";
    std::vector<std::string> expected = {
        "log 0秒后启动自动检测",
        SettingsLog(0, 60, std::string("另加触发状态0个，最多尝试不限，重试间隔0秒，仅候选暂停关，记录结果") +
                               (on ? "开" : "关"))};
    if (on) {
      expected.insert(expected.end(), {"log Nerevo：账号10001获准二次登录，已上线",
                                       "log Nerevo：账号10002不可二次登录",
                                       "log Nerevo：账号10006不可二次登录",
                                       "log Nerevo：账号4294967297不可二次登录",
                                       // names that are no account are seen, not candidates
                                       "log Nerevo：本轮检测：账号12个，候选4个，尝试4个，上线1个，暂缓0个，放弃0个"});
    }
    EXPECT_EQ(env.CallsOf("log"), expected) << value;
  }
}

// "账号_上线" reporting failure: the line says the host refused, never that
// the account is online.
TEST(ReloginLoop, TheOutcomeLineFollowsTheAnswerOfBringingOnline) {
  ScriptedEnvironment env;
  env.tuning = {{"记录结果", "1"}};
  env.settings = {{"启动延迟", "0"}};
  env.accounts = "{\"1\":{\"附加信息\":\"正在执行缓存登录\"},\"2\":{\"附加信息\":\"正在执行缓存登录\"},"
                 "\"3\":{\"附加信息\":\"正在执行缓存登录\"}}";
  env.allowed = {1, 2};
  env.online_fails = {2};
  env.seconds_waits_allowed = 1;
  RunReloginLoop(env);
  EXPECT_EQ(env.CallsOf("online"), (std::vector<std::string>{"online 1", "online 2"}));
  EXPECT_EQ(env.OutcomeLogs(), (std::vector<std::string>{"log Nerevo：账号1获准二次登录，已上线",
                                                "log Nerevo：账号2获准二次登录，但框架拒绝上线",
                                                "log Nerevo：账号3不可二次登录"}));
}

// Replies that hold no account leave the rows of offers as they were: an
// account given up on stays given up on, however many such passes come, and
// one line (with 记录结果) marks each run of them.
TEST(ReloginLoop, PassesWithoutAListKeepEveryRow) {
  for (const char* bad : {"", "{}", "busy", "[1,2]", "null", "{\"1\":"}) {
    ScriptedEnvironment env;
    env.tuning = {{"最多尝试", "1"}, {"记录结果", "1"}};
    env.settings = {{"启动延迟", "0"}, {"每次延迟", "1"}};
    const std::string dropped = OneAccount("7", "正在执行缓存登录");
    env.accounts = dropped;
    env.seconds_waits_allowed = 9;
    // Passes: 1 offers, 2 gives up, 3-4 bad, 5 left alone, 6 bad, 7 online,
    // 8 dropped again: offered, 9 given up.
    env.after_seconds_wait = [&env, &dropped, bad](int n) {
      env.accounts = n == 3 || n == 4 || n == 6 ? std::string(bad) : n == 7 ? OneAccount("7", "在线") : dropped;
    };
    RunReloginLoop(env);
    EXPECT_EQ(env.OutcomeLogs(),
              (std::vector<std::string>{
                  "log Nerevo：账号7不可二次登录",
                  "log Nerevo：账号7已尝试1次，不再重登",
                  std::string("log Nerevo") + kWithoutListLog,
                  std::string("log Nerevo") + kWithoutListLog,
                  "log Nerevo：账号7不可二次登录",
                  "log Nerevo：账号7已尝试1次，不再重登",
              }))
        << bad;
    EXPECT_EQ(env.CallsOf("may").size(), 2u) << bad;
  }
}

TEST(ReloginLoop, TuningEditedBetweenPassesAppliesToTheNextPass) {
  ScriptedEnvironment env;
  env.settings = {{"启动延迟", "0"}, {"每次延迟", "1"}};
  env.accounts = "{\"1\":{\"附加信息\":\"掉线\"},\"2\":{\"附加信息\":\"正在执行缓存登录\"}}";
  env.seconds_waits_allowed = 4;
  std::vector<std::vector<std::string>> mays;
  size_t seen = 0;
  env.after_seconds_wait = [&](int n) {
    const std::vector<std::string> all = env.CallsOf("may");
    mays.emplace_back(all.begin() + seen, all.end());
    seen = all.size();
    if (n == 2) env.tuning = {{"触发状态", "掉线"}, {"最多尝试", "1"}};  // before pass 2
    if (n == 3) env.tuning = {{"最多尝试", "2"}};                       // before pass 3
  };
  RunReloginLoop(env);
  EXPECT_EQ(mays, (std::vector<std::vector<std::string>>{
                      {},                        // the start delay
                      {"may 2"},                 // pass 1: the fixed texts only
                      {"may 1"},                 // pass 2: 掉线 counts; 2 has had its one offer
                      {"may 2"},                 // pass 3: 1 no longer a candidate; 2 gets a second
                  }));
}

// ---- the settings line and the line of a pass ---------------------------------

TEST(ReloginLoop, TheSettingsLineComesAtStartAndAfterEachChange) {
  ScriptedEnvironment env;
  env.settings = {{"启动延迟", "0"}, {"每次延迟", "1"}};
  env.accounts = OneAccount("1", "在线");
  env.seconds_waits_allowed = 5;
  env.after_seconds_wait = [&env](int n) {
    if (n == 2) env.tuning = {{"最多尝试", "3"}, {"触发状态", "离线|掉线"}, {"仅候选暂停", "1"}};  // before pass 2
    if (n == 3) env.settings.insert_or_assign("每次延迟", "2");  // read after pass 3
  };
  RunReloginLoop(env);
  EXPECT_EQ(env.LogsStarting("Nerevo：设置："),
            (std::vector<std::string>{
                SettingsLog(0, 1),
                SettingsLog(0, 1, "另加触发状态2个，最多尝试3次，重试间隔0秒，仅候选暂停开，记录结果关"),
                SettingsLog(0, 2, "另加触发状态2个，最多尝试3次，重试间隔0秒，仅候选暂停开，记录结果关"),
            }));
  // Each line comes before what it announces takes effect.
  const auto at = [&env](const std::string& call, size_t from = 0) {
    return std::find(env.calls.begin() + from, env.calls.end(), call) - env.calls.begin();
  };
  const auto second = at(SettingsLog(0, 1, "另加触发状态2个，最多尝试3次，重试间隔0秒，仅候选暂停开，记录结果关"));
  EXPECT_EQ(env.calls[second + 1], "accounts");
  const auto third = at(SettingsLog(0, 2, "另加触发状态2个，最多尝试3次，重试间隔0秒，仅候选暂停开，记录结果关"));
  EXPECT_EQ(env.calls[third + 1], "wait 2 s");
}

TEST(ReloginLoop, TheSettingsLineNamesEveryValueThatMeansNothing) {
  const std::string plain = "另加触发状态0个，最多尝试不限，重试间隔0秒，仅候选暂停关，记录结果关";
  const struct {
    std::map<std::string, std::string> tuning;
    std::set<std::string> too_long;
    FileEncoding encoding;
    std::string rest;  // of the line, after the delays
  } cases[] = {
      {{{"最多尝试", "3x"}}, {}, FileEncoding::kGbk, plain + "；已忽略：最多尝试=“3x”（数字后有多余字符）"},
      {{{"最多尝试", "３"}}, {}, FileEncoding::kGbk, plain + "；已忽略：最多尝试=“３”（全角数字）"},
      {{{"重试间隔", "abc"}}, {}, FileEncoding::kGbk, plain + "；已忽略：重试间隔=“abc”（不是数字）"},
      {{{"记录结果", "1" + std::string(100, 'x')}},
       {},
       FileEncoding::kGbk,
       plain + "；已忽略：记录结果=“1xxxxxxxxxxxxxxx…”（数字后有多余字符）"},
      {{{"触发状态", "离线｜掉线|Offline"}},
       {},
       FileEncoding::kGbk,
       "另加触发状态1个，最多尝试不限，重试间隔0秒，仅候选暂停关，记录结果关；已忽略：触发状态=“离线｜掉线”（全角竖线）"},
      {{{"触发状态", "离线 |掉线"}},
       {},
       FileEncoding::kGbk,
       "另加触发状态2个，最多尝试不限，重试间隔0秒，仅候选暂停关，记录结果关；注意：触发状态=“离线 ”（两端有空格）"},
      {{}, {"触发状态"}, FileEncoding::kGbk, plain + "；已忽略：触发状态（超过512KB）"},
      {{}, {}, FileEncoding::kUtf8, plain + "；已忽略：配置文件（UTF-8编码，应为GBK）"},
      {{}, {}, FileEncoding::kNotGbk, plain + "；已忽略：配置文件（含有不是GBK的字节）"},
      {{{"最多尝试", "3x"}, {"仅候选暂停", "１"}},
       {"重试间隔"},
       FileEncoding::kGbk,
       plain + "；已忽略：最多尝试=“3x”（数字后有多余字符）、重试间隔（超过512KB）、仅候选暂停=“１”（全角数字）"},
  };
  for (const auto& c : cases) {
    ScriptedEnvironment env;
    env.settings = {{"启动延迟", "0"}, {"每次延迟", "1"}};
    env.tuning = c.tuning;
    env.too_long = c.too_long;
    env.encoding = c.encoding;
    env.seconds_waits_allowed = 0;
    RunReloginLoop(env);
    EXPECT_EQ(env.LogsStarting("Nerevo：设置："), std::vector<std::string>{SettingsLog(0, 1, c.rest)}) << c.rest;
  }
}

// A value that means nothing (1x) leaves the key's default: no limit.
TEST(ReloginLoop, AnIgnoredValueLeavesTheKeysDefault) {
  ScriptedEnvironment env;
  env.tuning = {{"最多尝试", "1x"}};
  env.settings = {{"启动延迟", "0"}, {"每次延迟", "1"}};
  env.accounts = OneAccount("1", "正在执行缓存登录");
  env.seconds_waits_allowed = 3;
  RunReloginLoop(env);
  EXPECT_EQ(env.CallsOf("may").size(), 3u);
}

TEST(ReloginLoop, WithLogOutcomesEachPassCountsWhatItDid) {
  ScriptedEnvironment env;
  env.tuning = {{"最多尝试", "1"}, {"重试间隔", "0"}, {"记录结果", "1"}};
  env.settings = {{"启动延迟", "0"}, {"每次延迟", "1"}};
  env.accounts =
      "{\"1\":{\"附加信息\":\"正在执行缓存登录\"},\"2\":{\"附加信息\":\"正在执行缓存登录\"},"
      "\"3\":{\"附加信息\":\"登录失败，缓存未失效，请重新登录\"},\"4\":{\"附加信息\":\"在线\"}}";
  env.allowed = {1, 2};
  env.online_fails = {2};
  env.seconds_waits_allowed = 3;
  RunReloginLoop(env);
  EXPECT_EQ(env.LogsStarting("Nerevo：本轮检测："),
            (std::vector<std::string>{
                "log Nerevo：本轮检测：账号4个，候选3个，尝试3个，上线1个，暂缓0个，放弃0个",
                "log Nerevo：本轮检测：账号4个，候选3个，尝试0个，上线0个，暂缓0个，放弃3个",
                "log Nerevo：本轮检测：账号4个，候选3个，尝试0个，上线0个，暂缓3个，放弃0个",
            }));
}

}  // namespace
