// The worker's loop against a scripted environment: the order of its host
// calls, reads and waits, which accounts get a second login, and how it leaves.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "relogin/relogin_loop.h"

namespace {

// Records every call as one line; answers from its fields. Wait returns false
// (stop) once `seconds_waits_allowed` waits in seconds have been made and
// another is asked for, or when `stop_on_wait` says so.
class ScriptedEnvironment : public ReloginEnvironment {
 public:
  std::string accounts;
  std::set<int64_t> allowed;
  std::map<std::string, std::string> settings;
  int seconds_waits_allowed = 2;  // the start delay and one interval
  std::function<bool(int call)> stop_on_wait = [](int) { return false; };
  std::function<void(int seconds_wait)> after_seconds_wait = [](int) {};
  std::vector<std::string> calls;

  void OutputLog(const GbkText& message) override { calls.push_back("log " + message); }
  GbkText GetFrameworkAccounts() override {
    calls.push_back("accounts");
    return accounts;
  }
  bool CanLoginAgain(int64_t account) override {
    calls.push_back("may " + std::to_string(account));
    return allowed.count(account) > 0;
  }
  void BringOnline(int64_t account) override { calls.push_back("online " + std::to_string(account)); }
  GbkText ReadSetting(const GbkText& key) override {
    calls.push_back("read " + key);
    auto it = settings.find(key);
    return it == settings.end() ? "60" : it->second;
  }
  bool Wait(int64_t amount, int32_t unit) override {
    calls.push_back("wait " + std::to_string(amount) + (unit == 1 ? " s" : unit == 0 ? " ms" : " ?"));
    if (stop_on_wait(++waits_)) return false;
    if (unit != 1) return true;
    if (seconds_waits_ == seconds_waits_allowed) return false;
    after_seconds_wait(++seconds_waits_);
    return true;
  }

 private:
  int waits_ = 0;
  int seconds_waits_ = 0;
};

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
      "read 启动延迟", "log 0秒后启动自动检测", "read 启动延迟", "wait 0 s",
      "accounts",
      "may 10001", "online 10001", "wait 100 ms",
      "may 10002", "wait 100 ms",                      // the host says no
      "wait 100 ms",                                   // 10003: trailing space
      "wait 100 ms",                                   // 10004: another text
      "wait 100 ms",                                   // 10005: none at all
      "may 10006", "wait 100 ms",
      "may 4294967297", "online 4294967297", "wait 100 ms",
      "wait 100 ms", "wait 100 ms", "wait 100 ms", "wait 100 ms",  // names that would leave the path
      "may 0", "online 0", "wait 100 ms",              // not a number: account 0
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
      "read 启动延迟", "log  30s秒后启动自动检测", "read 启动延迟", "wait 30 s",
      "accounts", "may 5", "online 5", "wait 100 ms", "read 每次延迟", "wait 2 s",
      "accounts", "read 每次延迟", "wait 7 s",  // an unparsable list: nothing to visit
  };
  EXPECT_EQ(env.calls, expected);
}

TEST(ReloginLoop, DelayTextsBecomeWholeSeconds) {
  const struct {
    const char* text;
    const char* wait;
  } cases[] = {{"", "wait 0 s"}, {"abc", "wait 0 s"}, {"-5", "wait -5 s"}, {"2.5", "wait 2 s"},
               {"99999999999", "wait 2147483647 s"}};
  for (const auto& c : cases) {
    ScriptedEnvironment env;
    env.settings = {{"启动延迟", c.text}};
    env.seconds_waits_allowed = 0;
    RunReloginLoop(env);
    const std::vector<std::string> expected = {"read 启动延迟", std::string("log ") + c.text + "秒后启动自动检测",
                                               "read 启动延迟", c.wait};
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
      "read 启动延迟", "log 0秒后启动自动检测", "read 启动延迟", "wait 0 s",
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
      "read 启动延迟", "log 0秒后启动自动检测", "read 启动延迟", "wait 0 s",
      "accounts", "log 本轮检测未完成（内存不足）", "read 每次延迟", "wait 3 s",
      "accounts", "log 本轮检测未完成（列表坏了）", "read 每次延迟", "wait 3 s",
  };
  EXPECT_EQ(env.calls, expected);
}

}  // namespace
