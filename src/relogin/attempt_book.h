// The worker's record of offers in a row, per account: how many passes in a
// row found the account a candidate and offered it a second login, and when
// the last offer was made. It holds only accounts in the latest list whose
// row has begun (an account seen in any other state has no entry), and it
// starts empty with the worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "base/durations.h"
#include "relogin/relogin_tuning.h"

class AttemptBook {
 public:
  enum class Verdict {
    kOffer,      // offer it now (counted as an offer in a row)
    kNotYet,     // offered before and its retry gap has not passed
    kGiveUp,     // the limit of offers in a row is reached: leave it alone (first time)
    kLeftAlone,  // ... and it was given up on earlier
  };

  // An account seen as a candidate at `now` (a steady clock): what to do.
  Verdict Candidate(int64_t account, std::chrono::milliseconds now, const ReloginTuning& tuning);
  // An account seen in a state that is not a candidate: its row ends.
  void NotCandidate(int64_t account) { rows_.erase(account); }
  // Offers in a row of `account` so far.
  int32_t Offers(int64_t account) const;
  // After a pass that visited the whole list: forgets accounts that neither
  // it nor an unfinished pass since the last call saw.
  void PassCompleted();

  size_t Size() const { return rows_.size(); }

 private:
  struct Row {
    int32_t offers = 0;
    uint32_t seen = 0;  // the pass that last saw it
    bool given_up = false;
    std::chrono::milliseconds last_offer{0};
  };
  std::unordered_map<int64_t, Row> rows_;  // by account number
  uint32_t pass_ = 0;
};
