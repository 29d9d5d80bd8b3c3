#include "relogin/attempt_book.h"

AttemptBook::Verdict AttemptBook::Candidate(int64_t account, std::chrono::milliseconds now,
                                            const ReloginTuning& tuning) {
  Row& row = rows_[account];
  row.seen = pass_;
  if (row.offers > 0) {
    // The limit and the gap are the file's as it reads now, so an edit applies
    // to rows already begun.
    if (tuning.max_attempts > 0 && row.offers >= tuning.max_attempts) {
      if (row.given_up) return Verdict::kLeftAlone;
      row.given_up = true;
      return Verdict::kGiveUp;
    }
    row.given_up = false;
    if (now - row.last_offer < tuning.RetryGap(row.offers)) return Verdict::kNotYet;
  }
  if (row.offers < INT32_MAX) ++row.offers;
  row.last_offer = now;
  return Verdict::kOffer;
}

int32_t AttemptBook::Offers(int64_t account) const {
  const auto it = rows_.find(account);
  return it == rows_.end() ? 0 : it->second.offers;
}

void AttemptBook::PassCompleted() {
  std::erase_if(rows_, [this](const auto& entry) { return entry.second.seen != pass_; });
  ++pass_;
}
