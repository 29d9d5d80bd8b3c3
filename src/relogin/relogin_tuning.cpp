#include "relogin/relogin_tuning.h"

#include <algorithm>

#include "base/gbk_text.h"
#include "relogin/decimal_text.h"
#include "relogin/relogin_loop.h"
#include "relogin/settings_file.h"

namespace {

constexpr std::chrono::milliseconds kLongestRetryGap = std::chrono::hours(1);

int32_t NotNegative(const GbkText& text) { return std::max(DecimalToInt32(text), 0); }

}  // namespace

bool ReloginTuning::IsCandidate(std::string_view info) const {
  return info == kCachedLoginInProgress || info == kLoginFailedCacheValid ||
         std::binary_search(extra_triggers.begin(), extra_triggers.end(), info);
}

std::chrono::milliseconds ReloginTuning::RetryGap(int32_t offers) const {
  if (retry_seconds <= 0 || offers <= 0) return std::chrono::milliseconds(0);
  std::chrono::milliseconds gap = std::chrono::seconds(retry_seconds);
  for (int32_t i = 1; i < offers && gap < kLongestRetryGap; ++i) gap *= 2;
  return std::min(gap, kLongestRetryGap);
}

ReloginTuning ReadReloginTuning(const std::function<GbkText(const char* key)>& read) {
  ReloginTuning tuning;
  GbkText triggers = read(SettingsFile::kTriggerTexts);
  // 0 alone means no more texts, as the other keys' 0 means their default.
  if (triggers == "0") triggers.clear();
  for (GbkText& text : SplitGbk(triggers, "|")) {
    if (!text.empty()) tuning.extra_triggers.push_back(std::move(text));
  }
  std::sort(tuning.extra_triggers.begin(), tuning.extra_triggers.end());
  tuning.extra_triggers.erase(std::unique(tuning.extra_triggers.begin(), tuning.extra_triggers.end()),
                              tuning.extra_triggers.end());
  tuning.max_attempts = NotNegative(read(SettingsFile::kMaxAttempts));
  tuning.retry_seconds = NotNegative(read(SettingsFile::kRetryInterval));
  tuning.pause_after_offers_only = NotNegative(read(SettingsFile::kPauseAfterOffersOnly)) > 0;
  tuning.log_outcomes = NotNegative(read(SettingsFile::kLogOutcomes)) > 0;
  return tuning;
}
