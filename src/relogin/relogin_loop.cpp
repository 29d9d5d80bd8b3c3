#include "relogin/relogin_loop.h"

#include <string>
#include <vector>

#include "relogin/account_list.h"
#include "relogin/attempt_book.h"
#include "relogin/decimal_text.h"
#include "relogin/relogin_tuning.h"
#include "relogin/settings_file.h"
#include "relogin/settings_in_effect.h"
#include "shell/barrier.h"
#include "win/message_pump.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kPauseAfterAccount{100};
constexpr milliseconds kShortestPassGap{1000};

// How many accounts the walk goes over between two looks at the stop when
// it makes no pause (a few milliseconds of work at most).
constexpr size_t kAccountsPerStopCheck = 4096;

// What lives as long as the loop: the rows of offers and the settings in
// effect.
struct WorkerState {
  AttemptBook book;
  bool without_list = false;  // the last pass saw no list (and said so)
  SettingsInEffect settings;
  GbkText settings_shown;  // the last settings line written
};

// Writes the settings line when it differs from the last one written.
void ShowSettings(ReloginEnvironment& env, WorkerState& state) {
  GbkText line = env.PluginName() + "：" + SettingsLine(state.settings);
  if (line == state.settings_shown) return;
  env.OutputLog(line);
  state.settings_shown = std::move(line);
}

// Every read of the settings goes through these two: the tuning (and the
// file's encoding, which decides whether any key can be found), and a delay.
void ReadTuning(ReloginEnvironment& env, WorkerState& state) {
  state.settings.tuning = ReadReloginTuning([&env](const char* key) { return env.ReadTuning(key); });
  state.settings.encoding = env.SettingsEncoding();
}
GbkText ReadDelay(ReloginEnvironment& env, const char* key) { return env.ReadSetting(key); }

// What one pass did, for its line with 记录结果.
struct PassCounts {
  size_t seen = 0, candidates = 0, offered = 0, online = 0, left_alone = 0, given_up = 0;
};

class Pass {
 public:
  // `paused` sums the pauses made, also when the pass is cut short.
  Pass(ReloginEnvironment& env, WorkerState& state, milliseconds& paused)
      : env_(env), state_(state), tuning_(Tuning(env, state)), paused_(paused) {}

  // One pass over the host's accounts; false when the worker is to stop.
  bool Run() {
    std::vector<ListedAccount> accounts;
    {
      // The list's text goes as soon as it is read: the walk needs only what
      // was read from it.
      const GbkText list = env_.GetFrameworkAccounts();
      if (!env_.KeepGoing()) return false;
      const auto is_candidate = [this](std::string_view info) { return tuning_.IsCandidate(info); };
      const auto keep_going = [this] { return env_.KeepGoing(); };
      if (!ReadAccountList(list, is_candidate, keep_going, accounts)) return false;
    }
    // An empty reply, one that is not JSON or not an object, or an object
    // without members is a hiccup of the host, not a list without accounts:
    // the rows stay as they are, so no account given up on is offered anew.
    if (accounts.empty()) {
      if (!state_.without_list && tuning_.log_outcomes) env_.OutputLog(env_.PluginName() + kWithoutListLog);
      state_.without_list = true;
      return true;
    }
    state_.without_list = false;
    counts_.seen = accounts.size();
    for (size_t i = 0; i < accounts.size(); ++i) {
      const bool offered = Visit(accounts[i]);
      if (!offered && tuning_.pause_after_offers_only) {
        if ((i + 1) % kAccountsPerStopCheck == 0 && !env_.KeepGoing()) return false;
        continue;
      }
      if (!env_.Wait(kPauseAfterAccount)) return false;
      paused_ += kPauseAfterAccount;
    }
    state_.book.PassCompleted();
    if (tuning_.log_outcomes) LogCounts();
    return true;
  }

 private:
  // Looks at one account; true when it was offered a second login.
  bool Visit(const ListedAccount& account) {
    if (account.number == 0) return false;  // a name that is no account
    if (!account.candidate) {
      state_.book.NotCandidate(account.number);
      return false;
    }
    ++counts_.candidates;
    switch (state_.book.Candidate(account.number, env_.Now(), tuning_)) {
      case AttemptBook::Verdict::kOffer:
        Offer(account.number);
        return true;
      case AttemptBook::Verdict::kGiveUp:
        ++counts_.given_up;
        if (tuning_.log_outcomes) {
          Log(account.number, kGivenUpLog + std::to_string(state_.book.Offers(account.number)) + kGivenUpLogEnd);
        }
        return false;
      case AttemptBook::Verdict::kNotYet:
      case AttemptBook::Verdict::kLeftAlone:
        ++counts_.left_alone;
        return false;
    }
    return false;
  }

  // The tuning for this pass, read afresh; the settings line when it changed.
  static ReloginTuning Tuning(ReloginEnvironment& env, WorkerState& state) {
    ReadTuning(env, state);
    ShowSettings(env, state);
    return state.settings.tuning;
  }

  void LogCounts() {
    const auto n = [](size_t count) { return std::to_string(count); };
    env_.OutputLog(env_.PluginName() + kPassCountsLog + n(counts_.seen) + "个，候选" + n(counts_.candidates) +
                   "个，尝试" + n(counts_.offered) + "个，上线" + n(counts_.online) + "个，暂缓" +
                   n(counts_.left_alone) + "个，放弃" + n(counts_.given_up) + "个");
  }

  void Offer(int64_t account) {
    const bool allowed = env_.CanLoginAgain(account);
    const bool online = allowed && env_.BringOnline(account);
    ++counts_.offered;
    if (online) ++counts_.online;
    if (tuning_.log_outcomes) Log(account, online ? kBroughtOnlineLog : allowed ? kNotBroughtOnlineLog : kRefusedLog);
  }

  void Log(int64_t account, const GbkText& what) {
    env_.OutputLog(env_.PluginName() + "：账号" + std::to_string(account) + what);
  }

  ReloginEnvironment& env_;
  WorkerState& state_;
  const ReloginTuning tuning_;  // read once: an edit applies from the next pass
  milliseconds& paused_;
  PassCounts counts_;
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

// The check interval, read afresh (the settings line when it changed), but
// never a busy loop: whatever the setting holds (0, empty, negative, junk),
// two passes start at least a second apart, the pauses of the pass counted
// in.
bool WaitInterval(ReloginEnvironment& env, WorkerState& state, milliseconds paused) {
  state.settings.interval = ReadDelay(env, SettingsFile::kInterval);
  ShowSettings(env, state);
  const seconds interval(DecimalToInt32(state.settings.interval));
  if (interval >= seconds(1) || paused >= kShortestPassGap) return env.Wait(interval);
  return env.Wait(kShortestPassGap - paused);
}

}  // namespace

void RunReloginLoop(ReloginEnvironment& env) {
  WorkerState state;
  DispatchPendingMessages();

  env.OutputLog(ReadDelay(env, SettingsFile::kStartDelay) + kStartLogSuffix);
  // The start delay as it stands until the worker starts again.
  state.settings.start_delay = ReadDelay(env, SettingsFile::kStartDelay);
  state.settings.interval = ReadDelay(env, SettingsFile::kInterval);
  ReadTuning(env, state);
  ShowSettings(env, state);
  if (!env.Wait(seconds(DecimalToInt32(state.settings.start_delay)))) return;
  for (;;) {
    milliseconds paused{0};
    if (!RunPassBehindBarrier(env, state, paused) || !WaitInterval(env, state, paused)) return;
  }
}
