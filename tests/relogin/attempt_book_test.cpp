// The rows of offers in a row: limits, gaps, rows ending, and what the book
// holds (only the accounts of the latest list), with the cost of a large list.
#include <gtest/gtest.h>

#include <cstdio>

#include "relogin/attempt_book.h"
#include "test_support.h"

namespace {

using std::chrono::milliseconds;
using Verdict = AttemptBook::Verdict;

ReloginTuning Tuning(int32_t max_attempts, int32_t retry_seconds) {
  ReloginTuning tuning;
  tuning.max_attempts = max_attempts;
  tuning.retry_seconds = retry_seconds;
  return tuning;
}

TEST(AttemptBook, LimitAndGapTogether) {
  AttemptBook book;
  const ReloginTuning tuning = Tuning(3, 10);
  // Seen every 6 s: offered at 0, 12 (10 s passed), 36 (20 s), then given up.
  const struct {
    int64_t at_s;
    Verdict verdict;
  } steps[] = {{0, Verdict::kOffer},  {6, Verdict::kNotYet},  {12, Verdict::kOffer},    {18, Verdict::kNotYet},
               {24, Verdict::kNotYet}, {30, Verdict::kNotYet}, {36, Verdict::kOffer},    {42, Verdict::kGiveUp},
               {48, Verdict::kLeftAlone}, {9999, Verdict::kLeftAlone}};
  for (const auto& step : steps) {
    EXPECT_EQ(book.Candidate(7, milliseconds(step.at_s * 1000), tuning), step.verdict) << step.at_s;
    book.PassCompleted();
  }
  EXPECT_EQ(book.Offers(7), 3);
  book.NotCandidate(7);  // seen online: the row ends
  EXPECT_EQ(book.Offers(7), 0);
  EXPECT_EQ(book.Candidate(7, milliseconds(10000000), tuning), Verdict::kOffer);
}

TEST(AttemptBook, ARaisedLimitOffersAgain) {
  AttemptBook book;
  EXPECT_EQ(book.Candidate(1, milliseconds(0), Tuning(1, 0)), Verdict::kOffer);
  EXPECT_EQ(book.Candidate(1, milliseconds(0), Tuning(1, 0)), Verdict::kGiveUp);
  EXPECT_EQ(book.Candidate(1, milliseconds(0), Tuning(2, 0)), Verdict::kOffer);
  EXPECT_EQ(book.Candidate(1, milliseconds(0), Tuning(2, 0)), Verdict::kGiveUp);  // reported again
  EXPECT_EQ(book.Candidate(1, milliseconds(0), Tuning(0, 0)), Verdict::kOffer);   // no limit
}

TEST(AttemptBook, HoldsOnlyTheAccountsOfTheLatestList) {
  AttemptBook book;
  const ReloginTuning tuning;
  for (int i = 0; i < 100; ++i) book.Candidate(i, milliseconds(0), tuning);
  book.PassCompleted();
  EXPECT_EQ(book.Size(), 100u);
  // The next list holds 0-9 and 200: the others go once it has been visited.
  for (int i = 0; i < 10; ++i) book.Candidate(i, milliseconds(0), tuning);
  book.Candidate(200, milliseconds(0), tuning);
  EXPECT_EQ(book.Size(), 101u);
  book.PassCompleted();
  EXPECT_EQ(book.Size(), 11u);
  EXPECT_EQ(book.Offers(5), 2);
  EXPECT_EQ(book.Offers(50), 0);
  // A pass cut short (0-4 seen) forgets nothing; the whole pass after it
  // (5-9 seen) forgets what neither saw.
  for (int i = 0; i < 5; ++i) book.Candidate(i, milliseconds(0), tuning);
  EXPECT_EQ(book.Size(), 11u);
  for (int i = 5; i < 10; ++i) book.Candidate(i, milliseconds(0), tuning);
  book.PassCompleted();
  EXPECT_EQ(book.Size(), 10u);
}

// 50,000 accounts, every one a candidate in a row (the most the book holds
// for such a list), in committed private memory.
TEST(AttemptBook, FiftyThousandAccountsCostABoundedAmount) {
  constexpr int kAccounts = 50000;
  const ReloginTuning tuning = Tuning(5, 60);
  const uint64_t before = test::CommittedPrivateBytes();
  {
    AttemptBook book;
    for (int pass = 0; pass < 3; ++pass) {
      for (int i = 0; i < kAccounts; ++i) book.Candidate(1000000000 + i, milliseconds(pass), tuning);
      book.PassCompleted();
    }
    ASSERT_EQ(book.Size(), static_cast<size_t>(kAccounts));
    const uint64_t after = test::CommittedPrivateBytes();
    const double per_account = static_cast<double>(after - before) / kAccounts;
    std::printf("  the rows of %d accounts: %.2f MB committed, %.0f bytes an account\n", kAccounts,
                (after - before) / 1048576.0, per_account);
    EXPECT_LT(per_account, 160.0);
  }
}

}  // namespace
