#include "relogin/relogin_tuning.h"

#include <algorithm>

#include "base/gbk_text.h"
#include "relogin/decimal_text.h"
#include "relogin/relogin_loop.h"
#include "relogin/settings_file.h"
#include "relogin/settings_text.h"

namespace {

constexpr std::chrono::milliseconds kLongestRetryGap = std::chrono::hours(1);

}  // namespace

bool ReloginTuning::IsCandidate(std::string_view info) const {
  return info == kCachedLoginInProgress || info == kLoginFailedCacheValid ||
         std::binary_search(extra_triggers.begin(), extra_triggers.end(), info);
}

// The loop stops at the first gap of an hour or more, so a large offer count cannot overflow the
// doubling. With 60 seconds, 3 offers give 240 seconds; 7 reach 3840, cut to 3600.
std::chrono::milliseconds ReloginTuning::RetryGap(int32_t offers) const {
  if (retry_seconds <= 0 || offers <= 0) return std::chrono::milliseconds(0);
  std::chrono::milliseconds gap = std::chrono::seconds(retry_seconds);
  for (int32_t i = 1; i < offers && gap < kLongestRetryGap; ++i) gap *= 2;
  return std::min(gap, kLongestRetryGap);
}

GbkText NamedValue(const char* key, std::string_view value, const GbkText& why) {
  return GbkText(key) + "=“" + Excerpt(value) + "”（" + why + "）";
}

static_assert(SettingsFile::kLongestTuningValue == 1 << 19, "the log line names the bound");

ReloginTuning ReadReloginTuning(const std::function<TuningText(const char* key)>& read) {
  ReloginTuning tuning;
  const auto too_long = [&tuning](const char* key) { tuning.ignored.push_back(GbkText(key) + "（超过512KB）"); };
  const TuningText triggers = read(SettingsFile::kTriggerTexts);
  if (triggers.too_long) too_long(SettingsFile::kTriggerTexts);
  // 0 alone means no more texts, as the other keys' 0 means their default.
  for (GbkText& text : SplitGbk(triggers.text == "0" ? "" : triggers.text, "|")) {
    if (text.empty()) continue;
    if (FindGbk(text, "｜", 0, false) != std::string_view::npos) {
      tuning.ignored.push_back(NamedValue(SettingsFile::kTriggerTexts, text, "全角竖线"));
      continue;
    }
    if (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t') {
      tuning.doubtful.push_back(NamedValue(SettingsFile::kTriggerTexts, text, "两端有空格"));
    }
    tuning.extra_triggers.push_back(std::move(text));
  }
  std::sort(tuning.extra_triggers.begin(), tuning.extra_triggers.end());
  tuning.extra_triggers.erase(std::unique(tuning.extra_triggers.begin(), tuning.extra_triggers.end()),
                              tuning.extra_triggers.end());
  // A number, or 0 (the default) when the value means nothing.
  const auto number = [&](const char* key) {
    const TuningText value = read(key);
    if (value.too_long) too_long(key);
    const NumberText kind = ClassifyNumber(value.text);
    if (kind == NumberText::kEmpty || kind == NumberText::kPlain) return std::max(DecimalToInt32(value.text), 0);
    tuning.ignored.push_back(NamedValue(key, value.text, NumberProblem(kind)));
    return 0;
  };
  tuning.max_attempts = number(SettingsFile::kMaxAttempts);
  tuning.retry_seconds = number(SettingsFile::kRetryInterval);
  tuning.pause_after_offers_only = number(SettingsFile::kPauseAfterOffersOnly) > 0;
  tuning.log_outcomes = number(SettingsFile::kLogOutcomes) > 0;
  return tuning;
}
