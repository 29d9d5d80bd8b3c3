#include "relogin/relogin_loop.h"

#include <vector>

#include "relogin/account_path.h"
#include "relogin/decimal_text.h"
#include "win/message_pump.h"
#include "relogin/settings_file.h"
#include "script/script_json.h"
#include "shell/barrier.h"

namespace {

constexpr int32_t kMilliseconds = 0;
constexpr int32_t kSeconds = 1;
constexpr int64_t kPauseAfterAccountMs = 100;
constexpr int64_t kShortestPassGapMs = 1000;

void OfferSecondLogin(ReloginEnvironment& env, const GbkText& name) {
  const int64_t account = DecimalToInt64(name);
  if (env.CanLoginAgain(account)) env.BringOnline(account);
}

// One pass over the host's accounts; false when the worker is to stop.
// `pauses` counts the pauses after accounts made so far.
bool RunPass(ReloginEnvironment& env, ScriptJson& accounts, std::vector<GbkText>& names, int64_t& pauses) {
  accounts.Parse(env.GetFrameworkAccounts());
  accounts.GetMemberNames(names);
  const size_t count = names.size();
  for (size_t i = 0; i < count; ++i) {
    const GbkText& name = names[i];
    if (const std::optional<GbkText> path = AccountInfoPath(name)) {
      if (accounts.GetText(*path) == kCachedLoginInProgress) OfferSecondLogin(env, name);
      if (accounts.GetText(*path) == kLoginFailedCacheValid) OfferSecondLogin(env, name);
    }
    if (!env.Wait(kPauseAfterAccountMs, kMilliseconds)) return false;
    ++pauses;
  }
  return true;
}

// A pass that fails (an exception: no memory, say) is abandoned with one log
// line; the worker goes on after the interval.
bool RunPassBehindBarrier(ReloginEnvironment& env, ScriptJson& accounts, std::vector<GbkText>& names,
                          int64_t& pauses) {
  bool go_on = true;
  RunBehindBarrier(
      kPassEntry, [&env](const GbkText& line) { env.OutputLog(line); },
      [&] { go_on = RunPass(env, accounts, names, pauses); });
  return go_on;
}

bool WaitSetting(ReloginEnvironment& env, const char* key) {
  return env.Wait(DecimalToInt32(env.ReadSetting(key)), kSeconds);
}

// The check interval, but never a busy loop: whatever the setting holds (0,
// empty, negative, junk), two passes start at least a second apart, the
// pauses of the pass counted in.
bool WaitInterval(ReloginEnvironment& env, int64_t pauses) {
  const int32_t seconds = DecimalToInt32(env.ReadSetting(SettingsFile::kInterval));
  const int64_t paused_ms = pauses * kPauseAfterAccountMs;
  if (seconds >= 1 || paused_ms >= kShortestPassGapMs) return env.Wait(seconds, kSeconds);
  return env.Wait(kShortestPassGapMs - paused_ms, kMilliseconds);
}

}  // namespace

void RunReloginLoop(ReloginEnvironment& env) {
  ScriptJson accounts;  // its engine and COM belong to this thread
  std::vector<GbkText> names;
  DispatchPendingMessages();

  env.OutputLog(env.ReadSetting(SettingsFile::kStartDelay) + kStartLogSuffix);
  if (!WaitSetting(env, SettingsFile::kStartDelay)) return;
  for (;;) {
    int64_t pauses = 0;
    if (!RunPassBehindBarrier(env, accounts, names, pauses) || !WaitInterval(env, pauses)) return;
  }
}
