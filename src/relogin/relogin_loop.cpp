#include "relogin/relogin_loop.h"

#include <vector>

#include "relogin/account_path.h"
#include "relogin/decimal_text.h"
#include "win/message_pump.h"
#include "relogin/settings_file.h"
#include "script/script_json.h"

namespace {

constexpr int32_t kMilliseconds = 0;
constexpr int32_t kSeconds = 1;
constexpr int64_t kPauseAfterAccountMs = 100;

void OfferSecondLogin(ReloginEnvironment& env, const GbkText& name) {
  const int64_t account = DecimalToInt64(name);
  if (env.CanLoginAgain(account)) env.BringOnline(account);
}

// One pass over the host's accounts; false when the worker is to stop.
bool RunPass(ReloginEnvironment& env, ScriptJson& accounts, std::vector<GbkText>& names) {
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
  }
  return true;
}

bool WaitSetting(ReloginEnvironment& env, const char* key) {
  return env.Wait(DecimalToInt32(env.ReadSetting(key)), kSeconds);
}

}  // namespace

void RunReloginLoop(ReloginEnvironment& env) {
  ScriptJson accounts;  // its engine and COM belong to this thread
  std::vector<GbkText> names;
  DispatchPendingMessages();

  env.OutputLog(env.ReadSetting(SettingsFile::kStartDelay) + kStartLogSuffix);
  if (!WaitSetting(env, SettingsFile::kStartDelay)) return;
  while (RunPass(env, accounts, names) && WaitSetting(env, SettingsFile::kInterval)) {
  }
}
