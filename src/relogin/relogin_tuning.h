// What an operator may tune about re-login, read afresh for every pass from
// the section [重登配置] of the settings file. Every key is optional; missing,
// empty or 0 leaves the worker as it is without them.
//
//   触发状态    more status texts that make an account a candidate, separated
//               by "|" (cut in whole GBK characters; empty pieces count for
//               nothing), compared byte for byte with the whole text; the
//               value 0 alone is no text (a piece 0 among others is one)
//   最多尝试    at most this many offers in a row for one account (0: no limit)
//   重试间隔    seconds before an offered account may be offered again, doubled
//               with each further offer in a row, up to one hour (0: every pass)
//   仅候选暂停  above 0: the pause between accounts follows offered ones only
//   记录结果    above 0: one log line for each outcome of an offer
//
// A number is a sign and digits (blanks at the ends aside), read as the
// delays are (DecimalToInt32); a negative one counts as 0. A value that means
// nothing is ignored (the key's default stands) and named in `ignored`: a
// number with other characters after its digits ("3x"), with a full-width
// digit, or without digits; a text of 触发状态 with a full-width bar ｜ in it;
// a value longer than the reader takes. A text of 触发状态 with a blank at an
// end is kept (blanks belong to the text) and named in `doubtful`.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/durations.h"

struct ReloginTuning {
  std::vector<GbkText> extra_triggers;  // sorted, without duplicates or empty texts
  int32_t max_attempts = 0;             // 0: no limit
  int32_t retry_seconds = 0;            // 0: every pass
  bool pause_after_offers_only = false;
  bool log_outcomes = false;
  // Values read but ignored, and kept but doubtful, each as
  // <key>=“<value>”（<why>）, for the settings line (settings_in_effect.h).
  std::vector<GbkText> ignored;
  std::vector<GbkText> doubtful;

  bool operator==(const ReloginTuning&) const = default;

  // Whether `info`, an account's whole extra-information text, makes it a
  // candidate: one of the two fixed texts, or one of the extra ones.
  bool IsCandidate(std::string_view info) const;
  // The wait before the next offer after `offers` offers in a row (1 or more).
  std::chrono::milliseconds RetryGap(int32_t offers) const;
};

// A value of [重登配置] as read: the empty text when the key is missing;
// `too_long` (and the empty text) when it is longer than the reader takes.
struct TuningText {
  TuningText(GbkText text = {}, bool too_long = false) : text(std::move(text)), too_long(too_long) {}
  GbkText text;
  bool too_long;
};

// The tuning from `read`, which gives the text of a key of [重登配置].
ReloginTuning ReadReloginTuning(const std::function<TuningText(const char* key)>& read);

// How an ignored or doubtful value is named: <key>=“<value>”（<why>）, the
// value cut to a few characters.
GbkText NamedValue(const char* key, std::string_view value, const GbkText& why);
