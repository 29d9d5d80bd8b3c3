#include "relogin/relogin_loop.h"

#include <string>
#include <vector>

#include "relogin/account_list.h"
#include "relogin/attempt_book.h"
#include "relogin/decimal_text.h"
#include "relogin/relogin_tuning.h"
#include "relogin/settings_file.h"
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

// What lives as long as the loop: the rows of offers, and whether the last
// pass saw no list.
struct WorkerState {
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
    switch (state_.book.Candidate(account.number, env_.Now(), tuning_)) {
      case AttemptBook::Verdict::kOffer:
        Offer(account.number);
        return true;
      case AttemptBook::Verdict::kGiveUp:
        if (tuning_.log_outcomes) {
          Log(account.number, kGivenUpLog + std::to_string(state_.book.Offers(account.number)) + kGivenUpLogEnd);
        }
        return false;
      case AttemptBook::Verdict::kNotYet:
      case AttemptBook::Verdict::kLeftAlone:
        return false;
    }
    return false;
  }

  void Offer(int64_t account) {
    const bool allowed = env_.CanLoginAgain(account);
    const bool online = allowed && env_.BringOnline(account);
    if (tuning_.log_outcomes) Log(account, online ? kBroughtOnlineLog : allowed ? kNotBroughtOnlineLog : kRefusedLog);
  }

  void Log(int64_t account, const GbkText& what) {
    env_.OutputLog(env_.PluginName() + "：账号" + std::to_string(account) + what);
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
