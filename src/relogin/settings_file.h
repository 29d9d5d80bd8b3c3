// SettingsFile: the plug-in's two delays, whole seconds as decimal text, and
// the optional re-login tuning (relogin_tuning.h), kept in "配置.ini" in the
// folder that holds the plug-in library:
//
//   [延迟配置]
//   启动延迟=60
//   每次延迟=60
//   [重登配置]
//   最多尝试=3
//
// The file is the only store (nothing is cached): every call builds the path
// afresh and goes through the Windows profile functions, so the worker sees a
// change made in the settings window at its next read. The file is created by
// the first write.
//
// A file larger than kLargestFile is read as if it were missing: the profile
// functions read a file whole on its first read (seconds for tens of
// megabytes, measured), with a lock of their own held that no stop can
// interrupt, and a thread ended inside them leaves every later profile read
// of the process blocked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bytes.h"
#include "relogin/relogin_tuning.h"
#include "relogin/settings_text.h"

class SettingsFile {
 public:
  static constexpr const char* kSection = "延迟配置";
  static constexpr const char* kStartDelay = "启动延迟";  // seconds before the first pass
  static constexpr const char* kInterval = "每次延迟";    // seconds between two passes
  static constexpr const char* kDefault = "60";

  static constexpr const char* kTuningSection = "重登配置";
  static constexpr const char* kTriggerTexts = "触发状态";
  static constexpr const char* kMaxAttempts = "最多尝试";
  static constexpr const char* kRetryInterval = "重试间隔";
  static constexpr const char* kPauseAfterOffersOnly = "仅候选暂停";
  static constexpr const char* kLogOutcomes = "记录结果";
  // The largest file read (a few tens of milliseconds for the first read).
  static constexpr uint64_t kLargestFile = 1 << 20;
  // The longest tuning value read (it fits a file of the largest size); a
  // longer one reads as the empty text.
  static constexpr size_t kLongestTuningValue = 1 << 19;

  // The value of `key` as written (possibly the empty text); "60" when the
  // file, the section or the key is missing, the file too large, or the
  // library's folder is unknown.
  static GbkText Read(const GbkText& key);

  // The value of `key` in [重登配置], whole however long (up to
  // kLongestTuningValue bytes); the empty text when it is missing or the
  // file too large, and `too_long` with the empty text when it is longer.
  static TuningText ReadTuning(const GbkText& key);

  // In which encoding the file's bytes are (its first kEncodingProbeBytes);
  // kGbk when there is no file to read.
  static FileEncoding Encoding();

  // The same three on the file at `path` (a settings file elsewhere, as the
  // simulator's demo has one); one reading for all.
  static GbkText ReadAt(const GbkText& path, const GbkText& key);
  static TuningText ReadTuningAt(const GbkText& path, const GbkText& key);
  static FileEncoding EncodingAt(const GbkText& path);
  static constexpr size_t kEncodingProbeBytes = 1 << 22;

  // Writes `value` to `key`, creating the file and the section as needed. An
  // empty value keeps the key, with nothing after the equals sign. False when
  // the write failed, or the library's folder is unknown (nothing is written
  // anywhere else, the drive's root least of all).
  static bool Write(const GbkText& key, const GbkText& value);

  // The file's path: the library's folder followed by "\配置.ini"; the empty
  // text when the folder is unknown.
  static GbkText Path();

  // Whether the file is there but larger than kLargestFile (and so read as
  // missing).
  static bool TooLarge();
};
