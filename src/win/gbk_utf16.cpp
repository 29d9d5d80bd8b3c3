// GbkText and UTF-16 (base/bytes.h) in the DLL: the code page 936 conversion
// of wide_text.h, which also makes each character outside the Basic
// Multilingual Plane one "?" (the system would make two of a surrogate pair).
#include <string>

#include "base/bytes.h"
#include "win/wide_text.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 is the wide text of this build");

GbkText Utf16ToGbk(std::u16string_view utf16) {
  return WideToGbk(std::wstring_view(reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size()));
}

std::u16string GbkToUtf16(std::string_view gbk) {
  const std::wstring wide = GbkToWide(gbk);
  return std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}
