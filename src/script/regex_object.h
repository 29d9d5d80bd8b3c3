// RegexObject: one regular expression run over one subject text, then
// questions about the matches. The matching is done by the COM class
// "VBScript.RegExp" (JavaScript-style patterns).
//
// Match and group numbers are 1-based. Texts cross to the class through code
// page 936 (win/wide_text.h). Failures give empty results: false, 0, the
// empty text; an object whose Create failed answers 0 and the empty text.
//
// Global runs give the matches a JavaScript engine gives: the first match,
// then each next one from where the one before ended, one position further
// after an empty match. The class's own global matches are taken for a
// pattern whose syntax shows it never matches empty text; for any other the
// object steps through them itself (the class fails on a global pattern
// that can match empty text, or never returns from its Replace), so every
// call returns on any pattern; Replace builds
// the text from those matches, reading the replacement as a JavaScript
// engine does ($1..$99 the groups, $& the match, $` and $' the text before
// and after it, $$ a dollar sign).
//
// Byte positions: the class counts positions in UTF-16 code units
// (FirstIndex); the positions handed out count bytes of the GBK subject. A
// match's position is the GBK length of the subject's first FirstIndex
// units. A group's text is searched in the subject from its match's position,
// in whole characters and ignoring case when the expression does, since the
// class reports no position of its own for a group: a group whose text also
// occurs earlier in the same match is reported there (a(a) over aa, group 1:
// 0). -2 when there is no such match or group.
//
// Threads and COM: an object belongs to the thread that created it; each
// object (copies included) initialises COM for that thread once and
// uninitialises it once when destroyed.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "win/com_apartment.h"
#include "win/com_ptr.h"
#include "win/variant.h"

class RegexObject {
 public:
  RegexObject();
  ~RegexObject();
  // A copy shares the expression (a new counted reference) and copies the
  // matches.
  RegexObject(const RegexObject& other);
  RegexObject& operator=(const RegexObject&) = delete;

  // Runs `pattern` over `subject`, replacing the previous run. With
  // `quote_marker`, every "#引号" in the pattern stands for a double quote. A
  // dot never matches a line break. True when the class took the pattern
  // (also when nothing matched); false for a rejected pattern.
  bool Create(const GbkText& pattern, const GbkText& subject, bool case_sensitive = false, bool multiline = true,
              bool global = true, bool quote_marker = false);
  GbkText GetPattern() const;
  // The subject with the matches replaced: every match when global, else
  // the first.
  GbkText Replace(const GbkText& replacement = {}) const;
  int32_t GetMatchCount() const;
  GbkText GetMatchText(int32_t n, int32_t* position = nullptr) const;
  // Group g of match n; the empty text for a group that took no part.
  GbkText GetSubMatchText(int32_t n, int32_t g, int32_t* position = nullptr) const;
  // The number of groups of the first match; 0 when there is no match.
  int32_t GetSubMatchCount() const;

 private:
  struct Match {
    size_t first;  // in UTF-16 code units of the subject
    std::wstring text;
    // Empty for a group that took no part; found when first asked for.
    mutable std::vector<std::wstring> groups;
    mutable bool has_groups;
    int32_t item = -1;  // its index among the class's own global matches, if taken from them
  };

  // The class's Execute of `pattern` over the subject.
  bool Execute(const std::wstring& pattern, bool global, ComPtr<IDispatch>& matches) const;
  // The class's global matches `all` as the matches, when none is empty
  // and the first is the one already found; false (nothing changed) else.
  bool TakeNonEmptyMatches(IDispatch* all);
  // The matches found from where the pattern matches at each position.
  void StepThroughEveryPosition(const std::wstring& pattern, const std::wstring& text);
  const Match* MatchAt(int32_t n) const;
  const std::vector<std::wstring>& GroupsAt(const Match& match) const;
  int32_t BytePosition(const Match& match, const GbkText& text) const;

  ComApartment apartment_;  // declared first: outlives the COM references
  ComPtr<IDispatch> expression_;
  ComPtr<IDispatch> found_;  // the class's global matches the matches were taken from
  Variant subject_;
  std::vector<Match> matches_;
  std::wstring pattern_;  // as the class took it
  int32_t groups_ = 0;
  bool ran_ = false;  // the last Create's pattern was taken
};
