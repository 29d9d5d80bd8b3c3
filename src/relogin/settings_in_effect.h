// The settings the worker acts on, as one record, and the one host-log line
// that shows them: written when the worker starts and again whenever the
// record changes. For example:
//
//   设置：启动延迟60秒，每次延迟60秒，另加触发状态2个，最多尝试3次，重试间隔60秒，
//   仅候选暂停开，记录结果开；已忽略：最多尝试=“3x”（数字后有多余字符）
//
// (one line). A value read but meaning nothing is named after 已忽略 (the
// key's default stands for it; a delay whose text is not a plain number
// reads as its leading digits, as ever, and is named with what it reads
// as); one kept but doubtful after 注意; a settings file that is not GBK
// after 已忽略 as well, since then no key of it is found.
#pragma once

#include "base/bytes.h"
#include "relogin/relogin_tuning.h"
#include "relogin/settings_text.h"

struct SettingsInEffect {
  GbkText start_delay;  // the delays' texts as read
  GbkText interval;
  ReloginTuning tuning;
  FileEncoding encoding = FileEncoding::kGbk;
};

// The line, without the plug-in's name in front.
GbkText SettingsLine(const SettingsInEffect& settings);
