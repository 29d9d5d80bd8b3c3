// The tuning as read from the texts of [重登配置]: numbers, switches and the
// list of extra status texts.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "relogin/relogin_tuning.h"

namespace {

// Runs ReadReloginTuning over a map instead of a settings file: the lambda is the reader it calls
// with each key. A key left out of the map reads as empty text, so a test names just the keys it
// is about.
ReloginTuning TuningOf(const std::map<std::string, std::string>& texts) {
  return ReadReloginTuning([&](const char* key) {
    const auto it = texts.find(key);
    return it == texts.end() ? GbkText() : it->second;
  });
}

// A plain number reads as the delays do; one with other characters after its
// digits means nothing (the key's default).
TEST(ReloginTuning, PlainNumbersReadAsTheDelaysDoAndNegativesCountAsZero) {
  const struct {
    std::string text;
    int32_t number;
    bool on;
  } cases[] = {{"", 0, false},        {"0", 0, false},         {"abc", 0, false}, {"-5", 0, false},
               {"3x", 0, false},       {" +2", 2, true},         {"1", 1, true},    {"2.9", 0, false},
               {std::string(10000, '9'), 2147483647, true}, {"-" + std::string(10000, '9'), 0, false}};
  for (const auto& c : cases) {
    const ReloginTuning tuning = TuningOf({{"最多尝试", c.text}, {"重试间隔", c.text}, {"仅候选暂停", c.text},
                                           {"记录结果", c.text}});
    EXPECT_EQ(tuning.max_attempts, c.number) << c.text.substr(0, 20);
    EXPECT_EQ(tuning.retry_seconds, c.number) << c.text.substr(0, 20);
    EXPECT_EQ(tuning.pause_after_offers_only, c.on) << c.text.substr(0, 20);
    EXPECT_EQ(tuning.log_outcomes, c.on) << c.text.substr(0, 20);
  }
}

TEST(ReloginTuning, TriggerTextsSplitAtTheBarInWholeCharacters) {
  const struct {
    std::string text;
    std::vector<std::string> pieces;  // sorted
  } cases[] = {
      {"", {}},
      {"|||", {}},
      {"离线", {"离线"}},
      {"离线|登录失败，请重新登录", {"登录失败，请重新登录", "离线"}},
      {"東|東区|a||b|", {"a", "b", "東", "東区"}},  // 東 is 96 7C: not cut
      {"x|\x81", {"x", "\x81"}},                    // a lead byte that ends the text stands alone
      {"离线 |离线", {"离线", "离线 "}},              // blanks belong to the text
      {"a|a|a", {"a"}},
      {"0", {}},                // 0 alone: no more texts, as the other keys' 0
      {"0|离线", {"0", "离线"}},  // among others, 0 is a text
      {"00", {"00"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TuningOf({{"触发状态", c.text}}).extra_triggers, c.pieces) << c.text;
  }
  // A 10,000-character text is one text.
  std::string long_text;
  for (int i = 0; i < 10000; ++i) long_text += "東";
  const ReloginTuning tuning = TuningOf({{"触发状态", long_text}});
  EXPECT_TRUE(tuning.IsCandidate(long_text));
  EXPECT_FALSE(tuning.IsCandidate(long_text.substr(2)));
}

TEST(ReloginTuning, CandidatesAreTheFixedTextsAndTheExtraOnesExactly) {
  const ReloginTuning tuning = TuningOf({{"触发状态", "Offline|掉线"}});
  const struct {
    const char* info;
    bool candidate;
  } cases[] = {{"正在执行缓存登录", true}, {"登录失败，缓存未失效，请重新登录", true}, {"Offline", true},
               {"掉线", true},           {"offline", false},                      {"Offline ", false},
               {" 掉线", false},         {"", false},                             {"Offline|掉线", false}};
  for (const auto& c : cases) EXPECT_EQ(tuning.IsCandidate(c.info), c.candidate) << c.info;
  // Shows that "Offline" matched above through 触发状态 and is no fixed text.
  EXPECT_FALSE(TuningOf({}).IsCandidate("Offline"));
}

}  // namespace
