// The regex object's global runs against their floor, over long subjects.
//
// The floor, measured in the same run: the class's own global Execute of the
// same pattern over the same subject, with each match's text and first index
// read (what the object cannot do without). The object's run is Create, then
// Replace reading the match ("<$&>"), the first group ("$1") or nothing
// ("x"). Printed per case: object, floor and their ratio. A pattern that may
// match empty text takes the object's slower way (one try of the pattern at
// each position); `a*` over b's shows it, against the empty pattern's floor.
#include <windows.h>

#include <cstdio>
#include <string>

#include "seconds_now.h"
#include "script/dispatch.h"
#include "script/regex_object.h"
#include "win/com_apartment.h"
#include "win/wide_text.h"

namespace {

// The class alone: a global Execute, every match's Value and FirstIndex read.
double Floor(const GbkText& pattern, const GbkText& subject, int& count) {
  ComPtr<IDispatch> re;
  count = -1;
  if (FAILED(CreateDispatchObject(L"VBScript.RegExp", re))) return 0;
  PutProperty(re.Get(), L"Global", Variant::Bool(true));
  PutProperty(re.Get(), L"Pattern", Variant::Text(GbkToUtf16<wchar_t>(pattern)));
  const Variant text = Variant::Text(GbkToUtf16<wchar_t>(subject));
  const double start = SecondsNow();
  Variant result, total;
  if (FAILED(CallMethod(re.Get(), L"Execute", {&text}, &result))) return 0;
  const ComPtr<IDispatch> matches = DispatchOf(result);
  if (!matches || FAILED(GetProperty(matches.Get(), L"Count", total))) return 0;
  double number = 0;
  NumberOf(total, number);
  count = static_cast<int>(number);
  for (int n = 0; n < count; ++n) {
    Variant item, value, index;
    GetIndexedProperty(matches.Get(), L"Item", Variant::Int(n), item);
    if (const ComPtr<IDispatch> match = DispatchOf(item)) {
      GetProperty(match.Get(), L"Value", value);
      GetProperty(match.Get(), L"FirstIndex", index);
    }
  }
  return SecondsNow() - start;
}

void Row(const char* name, const GbkText& pattern, const GbkText& subject, const GbkText& replacement,
         const GbkText& floor_pattern) {
  RegexObject re;
  const double start = SecondsNow();
  re.Create(pattern, subject);
  const size_t replaced = re.Replace(replacement).size();
  const double object = SecondsNow() - start;
  int floor_count = 0;
  const double floor = Floor(floor_pattern, subject, floor_count);
  std::printf("%-40s %7d matches %9.1f ms  floor %8.1f ms (%d)  %5.1fx  (%zu bytes out)\n", name,
              re.GetMatchCount(), object * 1000, floor * 1000, floor_count, floor > 0 ? object / floor : 0.0,
              replaced);
}

}  // namespace

int main() {
  ComApartment apartment;
  GbkText digits;
  for (int i = 0; i < 40000; ++i) digits += static_cast<char>('0' + i % 10);
  GbkText words;
  for (int i = 0; i < 40000; ++i) words += "word ";
  RegexObject().Create("a", "a");  // loads the class once, outside the figures
  Row("a+ over a run of 8,000 a's, <$&>", "a+", GbkText(8000, 'a'), "<$&>", "a+");
  Row("a+ over a run of 200,000 a's, <$&>", "a+", GbkText(200000, 'a'), "<$&>", "a+");
  Row("\\S+ over 40,000 words (200 KB), x", "\\S+", words, "x", "\\S+");
  Row("(\\d) over 4,000 digits, $1", "(\\d)", digits.substr(0, 4000), "$1", "(\\d)");
  Row("(\\d) over 40,000 digits, $1", "(\\d)", digits, "$1", "(\\d)");
  Row("(\\d) over 40,000 digits, x", "(\\d)", digits, "x", "(\\d)");
  Row("a* over 20,000 b's (each position), x", "a*", GbkText(20000, 'b'), "x", "");
  return 0;
}
