#include "relogin/relogin_loop.h"

#include <string>
#include <vector>

#include "relogin/account_path.h"
#include "relogin/attempt_book.h"
#include "relogin/decimal_text.h"
#include "relogin/relogin_tuning.h"
#include "win/message_pump.h"
#include "relogin/settings_file.h"
#include "script/script_json.h"
#include "shell/barrier.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kPauseAfterAccount{100};
constexpr milliseconds kShortestPassGap{1000};

// What lives as long as the loop: the engine holding the latest list, its
// member names and the rows of offers.
struct WorkerState {
  ScriptJson accounts;  // its engine and COM belong to this thread
  std::vector<GbkText> names;
  AttemptBook book;
  bool without_list = false;  // the last pass saw no list (and said so)
};

class Pass {
 public:
  // `paused` sums the pauses made, also when the pass is cut short.
  Pass(ReloginEnvironment& env, WorkerState& state, milliseconds& paused)
      : env_(env),
        state_(state),
        tuning_(ReadReloginTuning([&env](const char* key) { return env.ReadTuning(key); })),
        paused_(paused) {}

  // One pass over the host's accounts; false when the worker is to stop.
  bool Run() {
    state_.accounts.Parse(env_.GetFrameworkAccounts());
    state_.accounts.GetMemberNames(state_.names);
    // An empty reply, one that is not JSON or not an object, or an object
    // without members is a hiccup of the host, not a list without accounts:
    // the rows stay as they are, so no account given up on is offered anew.
    if (state_.names.empty()) {
      if (!state_.without_list && tuning_.log_outcomes) env_.OutputLog(env_.PluginName() + kWithoutListLog);
      state_.without_list = true;
      return true;
    }
    state_.without_list = false;
    const size_t count = state_.names.size();
    for (size_t i = 0; i < count; ++i) {
      const bool offered = Visit(state_.names[i]);
      if (!offered && tuning_.pause_after_offers_only) continue;
      if (!env_.Wait(kPauseAfterAccount)) return false;
      paused_ += kPauseAfterAccount;
    }
    state_.book.PassCompleted();
    return true;
  }

 private:
  // Looks at one account; true when it was offered a second login.
  bool Visit(const GbkText& name) {
    const std::optional<GbkText> path = AccountInfoPath(name);
    if (!path) return false;
    // One read serves every check: the list does not change during the pass.
    if (!tuning_.IsCandidate(state_.accounts.GetText(*path))) {
      state_.book.NotCandidate(name);
      return false;
    }
    switch (state_.book.Candidate(name, env_.Now(), tuning_)) {
      case AttemptBook::Verdict::kOffer:
        Offer(name);
        return true;
      case AttemptBook::Verdict::kGiveUp:
        if (tuning_.log_outcomes) {
          Log(name, kGivenUpLog + std::to_string(state_.book.Offers(name)) + kGivenUpLogEnd);
        }
        return false;
      case AttemptBook::Verdict::kNotYet:
      case AttemptBook::Verdict::kLeftAlone:
        return false;
    }
    return false;
  }

  void Offer(const GbkText& name) {
    const int64_t account = DecimalToInt64(name);
    const bool allowed = env_.CanLoginAgain(account);
    const bool online = allowed && env_.BringOnline(account);
    if (tuning_.log_outcomes) Log(name, online ? kBroughtOnlineLog : allowed ? kNotBroughtOnlineLog : kRefusedLog);
  }

  void Log(const GbkText& name, const GbkText& what) {
    env_.OutputLog(env_.PluginName() + "：账号" + std::to_string(DecimalToInt64(name)) + what);
  }

  ReloginEnvironment& env_;
  WorkerState& state_;
  const ReloginTuning tuning_;  // read once: an edit applies from the next pass
  milliseconds& paused_;
};

// A pass that fails (an exception: no memory, say) is abandoned with one log
// line; the worker goes on after the interval.
bool RunPassBehindBarrier(ReloginEnvironment& env, WorkerState& state, milliseconds& paused) {
  bool go_on = true;
  RunBehindBarrier(
      kPassEntry, [&env](const GbkText& line) { env.OutputLog(line); },
      [&] { go_on = Pass(env, state, paused).Run(); });
  return go_on;
}

seconds SecondsSetting(ReloginEnvironment& env, const char* key) {
  return seconds(DecimalToInt32(env.ReadSetting(key)));
}

// The check interval, but never a busy loop: whatever the setting holds (0,
// empty, negative, junk), two passes start at least a second apart, the
// pauses of the pass counted in.
bool WaitInterval(ReloginEnvironment& env, milliseconds paused) {
  const seconds interval = SecondsSetting(env, SettingsFile::kInterval);
  if (interval >= seconds(1) || paused >= kShortestPassGap) return env.Wait(interval);
  return env.Wait(kShortestPassGap - paused);
}

}  // namespace

void RunReloginLoop(ReloginEnvironment& env) {
  WorkerState state;
  DispatchPendingMessages();

  env.OutputLog(env.ReadSetting(SettingsFile::kStartDelay) + kStartLogSuffix);
  if (!env.Wait(SecondsSetting(env, SettingsFile::kStartDelay))) return;
  for (;;) {
    milliseconds paused{0};
    if (!RunPassBehindBarrier(env, state, paused) || !WaitInterval(env, paused)) return;
  }
}
