#include "script/regex_object.h"

#include <algorithm>

#include "script/dispatch.h"
#include "base/gbk_text.h"
#include "win/wide_text.h"

namespace {

const char kQuoteMarker[] = "#引号";
const int32_t kNotFound = -2;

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

}  // namespace

RegexObject::RegexObject() : subject_(Variant::Int(0)) {}

RegexObject::~RegexObject() = default;  // releases the references before the apartment

RegexObject::RegexObject(const RegexObject& other) = default;

bool RegexObject::Create(const GbkText& pattern, const GbkText& subject, bool case_sensitive, bool multiline,
                         bool global, bool quote_marker) {
  expression_.Reset();
  matches_.Reset();
  CreateDispatchObject(L"VBScript.RegExp", expression_);
  IDispatch* re = expression_.Get();
  PutProperty(re, L"IgnoreCase", Variant::Bool(!case_sensitive));
  PutProperty(re, L"Multiline", Variant::Bool(multiline));
  // The class has no such property: the write fails, and a dot keeps not
  // matching line breaks.
  PutProperty(re, L"Singleline", Variant::Bool(true));
  PutProperty(re, L"Global", Variant::Bool(global));
  PutProperty(re, L"Pattern", Variant::Text(GbkToUtf16<wchar_t>(quote_marker ? ReplaceQuoteMarkers(pattern) : pattern)));
  subject_ = Variant::Text(GbkToUtf16<wchar_t>(subject));
  Variant result;
  if (SUCCEEDED(CallMethod(re, L"Execute", {&subject_}, &result))) matches_ = DispatchOf(result);
  return static_cast<bool>(matches_);
}

GbkText RegexObject::GetPattern() const {
  Variant pattern;
  if (!expression_ || FAILED(GetProperty(expression_.Get(), L"Pattern", pattern))) return {};
  return TextOf(pattern);
}

GbkText RegexObject::Replace(const GbkText& replacement) const {
  const Variant with = Variant::Text(GbkToUtf16<wchar_t>(replacement));
  Variant result;
  if (!expression_ || FAILED(CallMethod(expression_.Get(), L"Replace", {&subject_, &with}, &result))) return {};
  return TextOf(result);
}

int32_t RegexObject::GetMatchCount() const {
  Variant count;
  if (!matches_ || FAILED(GetProperty(matches_.Get(), L"Count", count))) return 0;
  return Int32Of(count);
}

GbkText RegexObject::GetMatchText(int32_t n, int32_t* position) const {
  if (position) *position = kNotFound;
  const ComPtr<IDispatch> match = Match(n);
  Variant value;
  if (!match || FAILED(GetProperty(match.Get(), L"Value", value))) return {};
  GbkText text = TextOf(value);
  if (position) *position = BytePosition(match.Get(), text);
  return text;
}

GbkText RegexObject::GetSubMatchText(int32_t n, int32_t g, int32_t* position) const {
  if (position) *position = kNotFound;
  const ComPtr<IDispatch> match = Match(n);
  Variant groups;
  if (!match || FAILED(GetProperty(match.Get(), L"SubMatches", groups))) return {};
  const ComPtr<IDispatch> group_list = DispatchOf(groups);
  Variant value;
  if (!group_list || FAILED(GetIndexedProperty(group_list.Get(), L"Item", Variant::Int(g - 1), value))) return {};
  GbkText text = TextOf(value);
  if (position) *position = BytePosition(match.Get(), text);
  return text;
}

int32_t RegexObject::GetSubMatchCount() const {
  const ComPtr<IDispatch> match = Match(1);
  Variant groups;
  if (!match || FAILED(GetProperty(match.Get(), L"SubMatches", groups))) return 0;
  const ComPtr<IDispatch> group_list = DispatchOf(groups);
  Variant count;
  if (!group_list || FAILED(GetProperty(group_list.Get(), L"Count", count))) return 0;
  return Int32Of(count);
}

ComPtr<IDispatch> RegexObject::Match(int32_t n) const {
  Variant item;
  if (!matches_ || n < 1 || FAILED(GetIndexedProperty(matches_.Get(), L"Item", Variant::Int(n - 1), item))) {
    return {};
  }
  return DispatchOf(item);
}

int32_t RegexObject::BytePosition(IDispatch* match, const GbkText& text) const {
  Variant first_index;
  Variant ignore_case;
  GetProperty(match, L"FirstIndex", first_index);
  GetProperty(expression_.Get(), L"IgnoreCase", ignore_case);
  // FirstIndex counts UTF-16 code units: the GBK bytes of the subject before
  // the match are those of that many units.
  const VARIANT& wide = subject_.Get();
  const size_t units = wide.vt == VT_BSTR && wide.bstrVal ? SysStringLen(wide.bstrVal) : 0;
  const size_t first = std::min(static_cast<size_t>(std::max(Int32Of(first_index), 0)), units);
  const size_t from = first ? Utf16ToGbk({wide.bstrVal, first}).size() : 0;
  const bool fold = ignore_case.Type() == VT_BOOL && ignore_case.Get().boolVal != VARIANT_FALSE;
  const size_t found = FindGbk(TextOf(subject_), text, from, fold);
  return found == GbkText::npos ? kNotFound : static_cast<int32_t>(found);
}
