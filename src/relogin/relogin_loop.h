// The re-login worker's loop, apart from what it talks to.
//
//   1. Dispatch the thread's pending messages once; read the start delay T and
//      log T + "秒后启动自动检测" (T exactly as read).
//   2. Read the start delay again and wait that many seconds.
//   3. Pass: read the tuning of [重登配置] (relogin_tuning.h), ask the host for
//      its account list (JSON; one member per account, named by its number)
//      and read it (account_list.h: members whose name is no account number
//      are skipped). An account is a candidate when its text "附加信息" is
//      "正在执行缓存登录" or "登录失败，缓存未失效，请重新登录", or one of the
//      tuning's extra texts. A candidate whose row of offers allows it
//      (attempt_book.h) is offered once: the loop asks the host whether the
//      account may log in again and, on yes, brings it online. After every
//      member, offered or not, pause 100 ms (only after offered ones when the
//      tuning says so).
//   4. Read the check interval, wait that many seconds, go back to 3. Passes
//      start at least a second apart whatever the interval reads: below one
//      second the wait is what the pass's pauses leave of a second.
//
// With no tuning in the file, a pass is exactly steps 3 and 4 over the two
// fixed texts, every candidate offered on every pass.
//
// The settings in effect (settings_in_effect.h) go to the log as one line
// after the start line, and again whenever a later read of them (the tuning
// at each pass, the interval after it) finds them changed.
//
// A pass that fails with an exception (no memory, say) is abandoned: one line
// "本轮检测未完成（<reason>）" goes to the log and the loop goes on at step 4.
// With 记录结果, each offer's outcome and each account given up on after
// 最多尝试 gets one line "<plug-in name>：<what>", naming the account.
//
// A pass that finds no account in the reply (empty, not JSON, not an object,
// or an object without members) changes no row of offers: it is taken for a
// hiccup of the host, and with 记录结果 one line says so while it lasts.
//
// Delays are decimal texts turned into seconds by DecimalToInt32. The loop
// returns only when a wait or a look at the stop (KeepGoing) reports that
// the worker is asked to stop: the list's read and a walk without pauses
// look at it every few milliseconds, so the worker leaves within that however
// long the list.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "base/durations.h"
#include "relogin/relogin_tuning.h"
#include "relogin/settings_text.h"

// What the loop talks to: the host, the settings and the clock.
class ReloginEnvironment {
 public:
  virtual ~ReloginEnvironment() = default;
  virtual void OutputLog(const GbkText& message) = 0;       // "输出日志", integer 0
  virtual GbkText GetFrameworkAccounts() = 0;               // "取框架QQ"
  virtual bool CanLoginAgain(int64_t account) = 0;          // "账号_可否二次登录"
  virtual bool BringOnline(int64_t account) = 0;            // "账号_上线", true on success
  virtual GbkText ReadSetting(const GbkText& key) = 0;      // SettingsFile::Read
  virtual TuningText ReadTuning(const GbkText& key) = 0;    // SettingsFile::ReadTuning
  virtual FileEncoding SettingsEncoding() = 0;              // SettingsFile::Encoding
  // The plug-in's name, which begins its own log lines.
  virtual GbkText PluginName() = 0;
  // A steady clock: only differences between its readings count.
  virtual std::chrono::milliseconds Now() = 0;
  // Waits `duration` (returning at once when it is 0 or less) while the window
  // messages of the thread flow; false when the worker is asked to stop.
  virtual bool Wait(std::chrono::milliseconds duration) = 0;
  // A look at the stop between waits: false when the worker is asked to stop.
  virtual bool KeepGoing() = 0;
};

// The two texts that make an account a candidate for a second login.
inline constexpr const char* kCachedLoginInProgress = "正在执行缓存登录";
inline constexpr const char* kLoginFailedCacheValid = "登录失败，缓存未失效，请重新登录";

// The log text that follows the start delay.
inline constexpr const char* kStartLogSuffix = "秒后启动自动检测";

// What an abandoned pass's log line calls the pass: "本轮检测未完成（<reason>）".
inline constexpr const char* kPassEntry = "本轮检测";

// With 记录结果: "<name>：账号<number>" followed by one of these (the given-up
// line by the number of offers, then its end). Online only when "账号_上线"
// reported success.
inline constexpr const char* kBroughtOnlineLog = "获准二次登录，已上线";
inline constexpr const char* kNotBroughtOnlineLog = "获准二次登录，但框架拒绝上线";
inline constexpr const char* kRefusedLog = "不可二次登录";
inline constexpr const char* kGivenUpLog = "已尝试";
inline constexpr const char* kGivenUpLogEnd = "次，不再重登";
// With 记录结果, after each pass: "<name>" and this, then the counts of the
// accounts seen, candidates, offered, brought online, left alone (a retry
// gap, or given up on before) and given up on in this pass:
// "：本轮检测：账号5000个，候选3个，尝试2个，上线1个，暂缓1个，放弃0个".
inline constexpr const char* kPassCountsLog = "：本轮检测：账号";
// With 记录结果, once for a run of passes that got no list (instead of their
// counts): "<name>" and this.
inline constexpr const char* kWithoutListLog = "：未取到账号列表（回复为空、不是JSON对象或其中没有账号），各账号的尝试记录不变";

// Runs the loop on the calling thread (which then owns its script engine).
void RunReloginLoop(ReloginEnvironment& environment);
