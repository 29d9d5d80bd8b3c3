// The re-login worker's loop, apart from what it talks to.
//
//   1. Dispatch the thread's pending messages once; read the start delay T and
//      log T + "秒后启动自动检测" (T exactly as read).
//   2. Read the start delay again and wait that many seconds.
//   3. Pass: ask the host for its account list (JSON; one member per account,
//      named by its number), parse it, and for every member name K read the
//      text at ['K'].附加信息 twice, once for each candidate text:
//      "正在执行缓存登录" and "登录失败，缓存未失效，请重新登录". On a match, ask the
//      host whether account K may log in again and, on yes, bring it online.
//      After every account, matched or not, pause 100 ms.
//   4. Read the check interval, wait that many seconds, go back to 3. Passes
//      start at least a second apart whatever the interval reads: below one
//      second the wait is what the pass's pauses leave of a second.
//
// A pass that fails with an exception (no memory, say) is abandoned: one line
// "本轮检测未完成（<reason>）" goes to the log and the loop goes on at step 4.
//
// Delays are decimal texts turned into seconds by DecimalToInt32, account
// names into numbers by DecimalToInt64. The loop returns only when a wait
// reports that the worker is asked to stop.
#pragma once

#include <cstdint>

#include "base/bytes.h"

// What the loop talks to: the host, the settings and the clock.
class ReloginEnvironment {
 public:
  virtual ~ReloginEnvironment() = default;
  virtual void OutputLog(const GbkText& message) = 0;       // "输出日志", integer 0
  virtual GbkText GetFrameworkAccounts() = 0;               // "取框架QQ"
  virtual bool CanLoginAgain(int64_t account) = 0;          // "账号_可否二次登录"
  virtual void BringOnline(int64_t account) = 0;            // "账号_上线"
  virtual GbkText ReadSetting(const GbkText& key) = 0;      // SettingsFile::Read
  // Waits `amount` units (unit code 1: seconds, 0: milliseconds); false when
  // the worker is asked to stop, true otherwise.
  virtual bool Wait(int64_t amount, int32_t unit) = 0;
};

// The two texts that make an account a candidate for a second login.
inline constexpr const char* kCachedLoginInProgress = "正在执行缓存登录";
inline constexpr const char* kLoginFailedCacheValid = "登录失败，缓存未失效，请重新登录";

// The log text that follows the start delay.
inline constexpr const char* kStartLogSuffix = "秒后启动自动检测";

// What an abandoned pass's log line calls the pass: "本轮检测未完成（<reason>）".
inline constexpr const char* kPassEntry = "本轮检测";

// Runs the loop on the calling thread (which then owns its script engine).
void RunReloginLoop(ReloginEnvironment& environment);
