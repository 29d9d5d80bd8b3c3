#include "script/regex_object.h"

#include <algorithm>
#include <string_view>

#include "base/gbk_text.h"
#include "script/dispatch.h"
#include "win/wide_text.h"

namespace {

const char kQuoteMarker[] = "#引号";
const int32_t kNotFound = -2;

// Only `pattern` is searched, never `out`, so an inserted quote cannot become part of a new
// marker. With a marker after the a in a..b, the loop copies a, adds the quote and moves `from`
// past the marker; the final append adds b.
GbkText ReplaceQuoteMarkers(const GbkText& pattern) {
  const GbkText marker = kQuoteMarker;
  // '#' is never the trail byte of a GBK character, so a byte search finds
  // only whole markers.
  GbkText out;
  size_t from = 0;
  for (size_t at = pattern.find(marker); at != GbkText::npos; at = pattern.find(marker, from)) {
    out.append(pattern, from, at - from).push_back('"');
    from = at + marker.size();
  }
  return out.append(pattern, from, GbkText::npos);
}

int32_t Int32Of(const Variant& value) {
  double number = 0;
  return NumberOf(value, number) ? TruncateToInt32(number) : 0;
}

std::wstring WideOf(const Variant& value) {
  const VARIANT& v = value.Get();
  if (v.vt != VT_BSTR || !v.bstrVal) return {};
  return std::wstring(v.bstrVal, SysStringLen(v.bstrVal));
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The pattern with every back reference to one of its groups (\1 to \n,
// outside character classes) raised by one, for use inside one more group
// that comes first.
std::wstring RaiseBackReferences(const std::wstring& pattern) {
  // Its groups: each "(" outside a class that is not "(?".
  int groups = 0;
  bool in_class = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const wchar_t c = pattern[i];
    if (c == L'\\') {
      ++i;
    } else if (in_class) {
      in_class = c != L']';
    } else if (c == L'[') {
      in_class = true;
    } else if (c == L'(' && (i + 1 == pattern.size() || pattern[i + 1] != L'?')) {
      ++groups;
    }
  }
  std::wstring out;
  in_class = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const wchar_t c = pattern[i];
    out += c;
    if (c == L'\\' && i + 1 < pattern.size()) {
      const size_t from = i + 1;
      size_t end = from;
      while (end < pattern.size() && IsDigit(pattern[end])) ++end;
      if (!in_class && end > from && pattern[from] != L'0') {
        // The longest leading number that names a group, as the dialect reads it.
        int number = 0;
        size_t used = from;
        for (size_t k = from; k < end && number * 10 + (pattern[k] - L'0') <= groups; ++k, ++used) {
          number = number * 10 + (pattern[k] - L'0');
        }
        if (number > 0) {
          out += std::to_wstring(number + 1);
          i = used - 1;
          continue;
        }
      }
      out += pattern[from];
      i = from;
    } else if (in_class) {
      in_class = c != L']';
    } else if (c == L'[') {
      in_class = true;
    }
  }
  return out;
}

// Whether every match of a pattern takes at least one character, as far as
// its syntax plainly tells: false for anything read otherwise (a safe answer,
// it only sends the pattern the slower way). A unit whose reading is in doubt
// is taken whole as one that may be empty, so that a quantifier after it
// cannot make it count.
class NonEmptyReader {
 public:
  explicit NonEmptyReader(const std::wstring& pattern) : p_(pattern) {}

  bool Read() {
    const bool non_empty = Alternatives();
    return non_empty && !unsure_ && at_ == p_.size();
  }

 private:
  bool Alternatives() {
    bool non_empty = Sequence();
    while (at_ < p_.size() && p_[at_] == L'|') {
      ++at_;
      non_empty = Sequence() && non_empty;
    }
    return non_empty;
  }

  bool Sequence() {
    bool non_empty = false;
    while (at_ < p_.size() && p_[at_] != L'|' && p_[at_] != L')' && !unsure_) {
      const bool atom = Atom();
      non_empty = Quantified(atom) || non_empty;
    }
    return non_empty;
  }

  bool Quantified(bool atom) {
    if (at_ == p_.size()) return atom;
    const wchar_t c = p_[at_];
    if (c == L'*' || c == L'?') {
      ++at_;
      atom = false;
    } else if (c == L'+') {
      ++at_;
    } else if (c == L'{') {
      // {n}, {n,} or {n,m}: at least n times.
      size_t end = at_ + 1;
      bool none = true;  // n is 0
      const size_t digits = end;
      for (; end < p_.size() && IsDigit(p_[end]); ++end) none = none && p_[end] == L'0';
      if (end == digits) return Unsure();
      if (end < p_.size() && p_[end] == L',') {
        for (++end; end < p_.size() && IsDigit(p_[end]); ++end) {}
      }
      if (end == p_.size() || p_[end] != L'}') return Unsure();
      at_ = end + 1;
      atom = atom && !none;
    } else {
      return atom;
    }
    if (at_ < p_.size() && p_[at_] == L'?') ++at_;  // lazy
    return atom;
  }

  bool Atom() {
    const wchar_t c = p_[at_++];
    switch (c) {
      case L'^':
      case L'$':
        return false;
      case L'\\':
        return Escape();
      case L'(':
        return Group();
      case L'[':
        return Class();
      case L'*':
      case L'+':
      case L'?':
      case L'{':
      case L'}':
        return Unsure();
      default:
        return true;
    }
  }

  bool Escape() {
    if (at_ == p_.size()) return Unsure();
    const wchar_t e = p_[at_++];
    auto skip = [&](size_t most, auto is_part) {
      for (size_t n = 0; n < most && at_ < p_.size() && is_part(p_[at_]); ++n) ++at_;
    };
    const auto is_hex = [](wchar_t h) { return IsDigit(h) || (h >= L'a' && h <= L'f') || (h >= L'A' && h <= L'F'); };
    if (e == L'b' || e == L'B') return false;
    if (IsDigit(e)) {
      // A back reference (its group may have matched empty text) or an octal
      // escape: the digits taken as one unit that may be empty.
      skip(p_.size(), [](wchar_t d) { return IsDigit(d); });
      return false;
    }
    const auto is_letter = [](wchar_t l) { return (l >= L'a' && l <= L'z') || (l >= L'A' && l <= L'Z'); };
    if (e == L'x') skip(2, is_hex);
    if (e == L'u') skip(4, is_hex);
    if (e == L'c') skip(1, is_letter);
    // One character: a class, a character named by its escape, or a sign
    // taken as it is. Any other letter may be an assertion in some reading.
    return !is_letter(e) || std::wstring_view(L"dDwWsSnrtfvxuc").find(e) != std::wstring_view::npos;
  }

  bool Group() {
    bool lookahead = false;
    if (at_ < p_.size() && p_[at_] == L'?') {
      if (at_ + 1 == p_.size()) return Unsure();
      const wchar_t kind = p_[at_ + 1];
      if (kind == L'=' || kind == L'!') {
        lookahead = true;
      } else if (kind != L':') {
        return Unsure();
      }
      at_ += 2;
    }
    const bool non_empty = Alternatives();
    if (at_ == p_.size() || p_[at_] != L')') return Unsure();
    ++at_;
    return non_empty && !lookahead;
  }

  bool Class() {
    // One character; a class that opens with "]" is read more than one way.
    if (at_ < p_.size() && p_[at_] == L'^') ++at_;
    if (at_ < p_.size() && p_[at_] == L']') return Unsure();
    for (; at_ < p_.size() && p_[at_] != L']'; ++at_) {
      if (p_[at_] == L'\\') ++at_;
    }
    if (at_ >= p_.size()) return Unsure();
    ++at_;
    return true;
  }

  bool Unsure() {
    unsure_ = true;
    return false;
  }

  const std::wstring& p_;
  size_t at_ = 0;
  bool unsure_ = false;
};

// The groups of a match item, from SubMatches item `first` on.
std::vector<std::wstring> GroupsOf(IDispatch* match, int32_t first, int32_t& count) {
  std::vector<std::wstring> groups;
  Variant list;
  count = 0;
  if (FAILED(GetProperty(match, L"SubMatches", list))) return groups;
  const ComPtr<IDispatch> group_list = DispatchOf(list);
  Variant total;
  if (!group_list || FAILED(GetProperty(group_list.Get(), L"Count", total))) return groups;
  count = std::max(Int32Of(total) - first, 0);
  for (int32_t g = 0; g < count; ++g) {
    Variant value;
    GetIndexedProperty(group_list.Get(), L"Item", Variant::Int(first + g), value);
    groups.push_back(WideOf(value));
  }
  return groups;
}

// The length of SubMatches item `g` of a match item, without copying its
// text; -1 when the match has no such item.
int32_t GroupLength(IDispatch* match, int32_t g) {
  Variant list, total, value;
  if (FAILED(GetProperty(match, L"SubMatches", list))) return -1;
  const ComPtr<IDispatch> group_list = DispatchOf(list);
  if (!group_list || FAILED(GetProperty(group_list.Get(), L"Count", total)) || Int32Of(total) <= g) return -1;
  GetIndexedProperty(group_list.Get(), L"Item", Variant::Int(g), value);
  const VARIANT& v = value.Get();
  return v.vt == VT_BSTR && v.bstrVal ? static_cast<int32_t>(SysStringLen(v.bstrVal)) : 0;
}

ComPtr<IDispatch> ItemOf(IDispatch* collection, int32_t index) {
  Variant item;
  if (FAILED(GetIndexedProperty(collection, L"Item", Variant::Int(index), item))) return {};
  return DispatchOf(item);
}

int32_t CountOf(IDispatch* collection) {
  Variant count;
  if (FAILED(GetProperty(collection, L"Count", count))) return 0;
  return Int32Of(count);
}

}  // namespace

// Until Create runs, subject_ is a number, not a text; its readers first need an expression or a
// match, so they do not reach it.
RegexObject::RegexObject() : subject_(Variant::Int(0)) {}

RegexObject::~RegexObject() = default;  // releases the references before the apartment

// A later Create on either object replaces only that object's references, so the other keeps its
// earlier run.
RegexObject::RegexObject(const RegexObject& other) = default;

bool RegexObject::Execute(const std::wstring& pattern, bool global, ComPtr<IDispatch>& matches) const {
  IDispatch* re = expression_.Get();
  matches.Reset();
  if (!re) return false;
  PutProperty(re, L"Global", Variant::Bool(global));
  PutProperty(re, L"Pattern", Variant::Text(pattern));
  Variant result;
  if (FAILED(CallMethod(re, L"Execute", {&subject_}, &result))) return false;
  matches = DispatchOf(result);
  return static_cast<bool>(matches);
}

bool RegexObject::Create(const GbkText& pattern, const GbkText& subject, bool case_sensitive, bool multiline,
                         bool global, bool quote_marker) {
  expression_.Reset();
  found_.Reset();
  matches_.clear();
  groups_ = 0;
  ran_ = false;
  subject_ = Variant::Text(GbkToUtf16<wchar_t>(subject));
  CreateDispatchObject(L"VBScript.RegExp", expression_);
  IDispatch* re = expression_.Get();
  if (!re) return false;
  PutProperty(re, L"IgnoreCase", Variant::Bool(!case_sensitive));
  PutProperty(re, L"Multiline", Variant::Bool(multiline));
  // The class has no such property: the write fails, and a dot keeps not
  // matching line breaks.
  PutProperty(re, L"Singleline", Variant::Bool(true));
  const std::wstring wide_pattern = GbkToUtf16<wchar_t>(quote_marker ? ReplaceQuoteMarkers(pattern) : pattern);
  const std::wstring text = WideOf(subject_);

  // The first match: also what tells a pattern the class rejects.
  ComPtr<IDispatch> first;
  const bool ran = Execute(wide_pattern, false, first);
  if (ran && CountOf(first.Get()) > 0) {
    const ComPtr<IDispatch> item = ItemOf(first.Get(), 0);
    Variant value, index;
    if (item) {
      GetProperty(item.Get(), L"Value", value);
      GetProperty(item.Get(), L"FirstIndex", index);
      Match match{static_cast<size_t>(std::max(Int32Of(index), 0)), WideOf(value), GroupsOf(item.Get(), 0, groups_),
                  true};
      matches_.push_back(std::move(match));
    }
  }
  if (ran && global && !matches_.empty()) {
    // Every match as a JavaScript engine steps through them: the first
    // match, then each next one from where the one before ended, one further
    // after an empty match. After a non-empty match the class steps the same
    // way, so for a pattern that never matches empty text its own global
    // matches stand; they keep their groups, read from the class when asked
    // for. It is not run on any other pattern: an empty match keeps the
    // class busy for seconds before it fails (under Wine).
    ComPtr<IDispatch> all;
    if (NonEmptyReader(wide_pattern).Read() && Execute(wide_pattern, true, all) && TakeNonEmptyMatches(all.Get())) {
      found_ = std::move(all);
    } else {
      StepThroughEveryPosition(wide_pattern, text);
    }
  }
  // The expression shows the caller's pattern and options again.
  PutProperty(re, L"Global", Variant::Bool(global));
  PutProperty(re, L"Pattern", Variant::Text(wide_pattern));
  ran_ = ran;
  pattern_ = wide_pattern;
  if (!ran) matches_.clear();
  return ran;
}

bool RegexObject::TakeNonEmptyMatches(IDispatch* all) {
  std::vector<Match> taken;
  const int32_t count = CountOf(all);
  for (int32_t n = 0; n < count; ++n) {
    const ComPtr<IDispatch> item = ItemOf(all, n);
    Variant value, index;
    if (!item || FAILED(GetProperty(item.Get(), L"Value", value)) ||
        FAILED(GetProperty(item.Get(), L"FirstIndex", index))) {
      return false;
    }
    std::wstring found = WideOf(value);
    if (found.empty()) return false;
    taken.push_back({static_cast<size_t>(std::max(Int32Of(index), 0)), std::move(found), {}, false, n});
  }
  if (taken.empty() || taken.front().first != matches_.front().first) return false;
  taken.front() = std::move(matches_.front());  // already holds its groups
  matches_ = std::move(taken);
  return true;
}

void RegexObject::StepThroughEveryPosition(const std::wstring& pattern, const std::wstring& text) {
  // Where the pattern matches at each position (a lookahead holding it, in
  // one group that comes first, then one character; the end of the subject
  // on its own), then from the start, each match taken at the first position
  // from where the one before ended, one further after an empty match. The
  // class's own stepping is not used: it fails on an empty match here.
  // The class reports the length of a group inside a lookahead right but
  // its text not always (Wine's takes it from the one character matched):
  // the texts are cut from the subject, the groups found when asked for.
  std::vector<Match> at_positions;
  const std::wstring inner = RaiseBackReferences(pattern);
  auto add = [&](size_t at, IDispatch* item) {
    const int32_t length = GroupLength(item, 0);
    if (length < 0 || at > text.size()) return false;
    at_positions.push_back({at, text.substr(at, static_cast<size_t>(length)), {}, false});
    return true;
  };
  ComPtr<IDispatch> all;
  bool complete = Execute(L"(?=(" + inner + L"))[\\s\\S]", true, all);
  const int32_t count = complete ? CountOf(all.Get()) : 0;
  for (int32_t n = 0; complete && n < count; ++n) {
    const ComPtr<IDispatch> item = ItemOf(all.Get(), n);
    Variant index;
    complete = item && SUCCEEDED(GetProperty(item.Get(), L"FirstIndex", index)) &&
               add(static_cast<size_t>(std::max(Int32Of(index), 0)), item.Get());
  }
  ComPtr<IDispatch> at_end;
  if (complete && Execute(L"(?![\\s\\S])(?=(" + inner + L"))", false, at_end) && CountOf(at_end.Get()) > 0) {
    if (const ComPtr<IDispatch> item = ItemOf(at_end.Get(), 0)) add(text.size(), item.Get());
  }
  if (!complete) return;
  Match first = std::move(matches_.front());
  matches_.clear();
  size_t next = 0;
  for (Match& match : at_positions) {
    if (match.first < next) continue;
    next = match.first + std::max<size_t>(match.text.size(), 1);
    matches_.push_back(std::move(match));
  }
  if (!matches_.empty() && matches_.front().first == first.first) matches_.front() = std::move(first);
}

const std::vector<std::wstring>& RegexObject::GroupsAt(const Match& match) const {
  if (match.has_groups) return match.groups;
  // The pattern at the match's position: a prefix of that many characters,
  // anchored at the start, leaves the pattern's groups as they are numbered.
  match.has_groups = true;
  if (match.item >= 0 && found_) {
    // A match of the class's own global run: its groups as the class gave them.
    if (const ComPtr<IDispatch> item = ItemOf(found_.Get(), match.item)) {
      int32_t groups = 0;
      match.groups = GroupsOf(item.Get(), 0, groups);
    }
    match.groups.resize(static_cast<size_t>(groups_));
    return match.groups;
  }
  ComPtr<IDispatch> found;
  IDispatch* re = expression_.Get();
  Variant global;
  GetProperty(re, L"Global", global);
  if (Execute(L"^[\\s\\S]{" + std::to_wstring(match.first) + L"}(?:" + pattern_ + L")", false, found) &&
      CountOf(found.Get()) > 0) {
    if (const ComPtr<IDispatch> item = ItemOf(found.Get(), 0)) {
      int32_t groups = 0;
      match.groups = GroupsOf(item.Get(), 0, groups);
    }
  }
  PutProperty(re, L"Global", global);
  PutProperty(re, L"Pattern", Variant::Text(pattern_));
  match.groups.resize(static_cast<size_t>(groups_));
  return match.groups;
}

GbkText RegexObject::GetPattern() const {
  Variant pattern;
  if (!expression_ || FAILED(GetProperty(expression_.Get(), L"Pattern", pattern))) return {};
  return TextOf(pattern);
}

GbkText RegexObject::Replace(const GbkText& replacement) const {
  if (!ran_) return {};
  // The replacement as a JavaScript engine reads it: $$ a dollar sign, $&
  // the match, $` the text before it, $' the text after it, $n and $nn a
  // group (the two-digit one where that group exists); anything else as it is.
  const std::wstring with = GbkToUtf16<wchar_t>(replacement);
  const std::wstring subject = WideOf(subject_);
  std::wstring out;
  size_t from = 0;
  for (const Match& match : matches_) {
    const size_t at = std::min(match.first, subject.size());
    out.append(subject, from, at - from);
    const size_t after = std::min(at + match.text.size(), subject.size());
    for (size_t i = 0; i < with.size(); ++i) {
      const wchar_t c = with[i];
      if (c != L'$' || i + 1 == with.size()) {
        out += c;
        continue;
      }
      const wchar_t next = with[i + 1];
      if (next == L'$') {
        out += L'$';
        ++i;
      } else if (next == L'&') {
        out += match.text;
        ++i;
      } else if (next == L'`') {
        out.append(subject, 0, at);
        ++i;
      } else if (next == L'\'') {
        out.append(subject, after, std::wstring::npos);
        ++i;
      } else if (IsDigit(next)) {
        const std::vector<std::wstring>& texts = GroupsAt(match);
        const size_t groups = texts.size();
        size_t number = next - L'0';
        size_t used = 1;
        if (i + 2 < with.size() && IsDigit(with[i + 2]) && number * 10 + (with[i + 2] - L'0') >= 1 &&
            number * 10 + (with[i + 2] - L'0') <= groups) {
          number = number * 10 + (with[i + 2] - L'0');
          used = 2;
        }
        if (number >= 1 && number <= groups) {
          out += texts[number - 1];
          i += used;
        } else {
          out += c;
        }
      } else {
        out += c;
      }
    }
    from = after;
  }
  out.append(subject, std::min(from, subject.size()), std::wstring::npos);
  return Utf16ToGbk(out);
}

int32_t RegexObject::GetMatchCount() const { return static_cast<int32_t>(matches_.size()); }

const RegexObject::Match* RegexObject::MatchAt(int32_t n) const {
  if (n < 1 || static_cast<size_t>(n) > matches_.size()) return nullptr;
  return &matches_[static_cast<size_t>(n) - 1];
}

GbkText RegexObject::GetMatchText(int32_t n, int32_t* position) const {
  if (position) *position = kNotFound;
  const Match* match = MatchAt(n);
  if (!match) return {};
  GbkText text = Utf16ToGbk(match->text);
  if (position) *position = BytePosition(*match, text);
  return text;
}

GbkText RegexObject::GetSubMatchText(int32_t n, int32_t g, int32_t* position) const {
  if (position) *position = kNotFound;
  const Match* match = MatchAt(n);
  if (!match || g < 1 || g > groups_) return {};
  GbkText text = Utf16ToGbk(GroupsAt(*match)[static_cast<size_t>(g) - 1]);
  if (position) *position = BytePosition(*match, text);
  return text;
}

int32_t RegexObject::GetSubMatchCount() const { return matches_.empty() ? 0 : groups_; }

int32_t RegexObject::BytePosition(const Match& match, const GbkText& text) const {
  Variant ignore_case;
  GetProperty(expression_.Get(), L"IgnoreCase", ignore_case);
  // The match's first index counts UTF-16 code units: the GBK bytes of the
  // subject before the match are those of that many units.
  const std::wstring subject = WideOf(subject_);
  const size_t first = std::min(match.first, subject.size());
  const size_t from = first ? Utf16ToGbk({subject.data(), first}).size() : 0;
  const bool fold = ignore_case.Type() == VT_BOOL && ignore_case.Get().boolVal != VARIANT_FALSE;
  const size_t found = FindGbk(TextOf(subject_), text, from, fold);
  return found == GbkText::npos ? kNotFound : static_cast<int32_t>(found);
}
