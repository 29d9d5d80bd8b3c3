#include "relogin/settings_in_effect.h"

#include <algorithm>
#include <string>
#include <vector>

#include "relogin/decimal_text.h"
#include "relogin/settings_file.h"

namespace {

GbkText Count(int32_t n) { return std::to_string(n); }

// A delay as waited for; a text that is not a plain number named with it.
GbkText Delay(const char* key, const GbkText& text, std::vector<GbkText>& ignored) {
  const int32_t seconds = std::max(DecimalToInt32(text), 0);
  const NumberText kind = ClassifyNumber(text);
  if (kind != NumberText::kEmpty && kind != NumberText::kPlain) {
    ignored.push_back(NamedValue(key, text, NumberProblem(kind) + "，按" + Count(seconds) + "秒"));
  }
  return GbkText(key) + Count(seconds) + "秒";
}

GbkText Joined(const std::vector<GbkText>& items) {
  GbkText joined;
  for (const GbkText& item : items) joined += (joined.empty() ? "" : "、") + item;
  return joined;
}

}  // namespace

GbkText SettingsLine(const SettingsInEffect& settings) {
  const ReloginTuning& tuning = settings.tuning;
  std::vector<GbkText> ignored;
  if (settings.encoding != FileEncoding::kGbk) {
    ignored.push_back(settings.encoding == FileEncoding::kUtf8 ? "配置文件（UTF-8编码，应为GBK）"
                                                                : "配置文件（含有不是GBK的字节）");
  }
  GbkText line = "设置：" + Delay(SettingsFile::kStartDelay, settings.start_delay, ignored) + "，" +
                 Delay(SettingsFile::kInterval, settings.interval, ignored);
  line += "，另加" + GbkText(SettingsFile::kTriggerTexts) + Count(static_cast<int32_t>(tuning.extra_triggers.size())) + "个";
  line += "，" + GbkText(SettingsFile::kMaxAttempts) + (tuning.max_attempts > 0 ? Count(tuning.max_attempts) + "次" : "不限");
  line += "，" + GbkText(SettingsFile::kRetryInterval) + Count(tuning.retry_seconds) + "秒";
  line += "，" + GbkText(SettingsFile::kPauseAfterOffersOnly) + (tuning.pause_after_offers_only ? "开" : "关");
  line += "，" + GbkText(SettingsFile::kLogOutcomes) + (tuning.log_outcomes ? "开" : "关");
  ignored.insert(ignored.end(), tuning.ignored.begin(), tuning.ignored.end());
  if (!ignored.empty()) line += "；已忽略：" + Joined(ignored);
  if (!tuning.doubtful.empty()) line += "；注意：" + Joined(tuning.doubtful);
  return line;
}
