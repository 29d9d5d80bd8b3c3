// GbkText and UTF-16 (gbk_utf16.h) in the DLL: the char16_t forms of the code
// page 936 conversion of wide_text.cpp, which also makes each character
// outside the Basic Multilingual Plane one "?" (the system would make two of a
// surrogate pair).
#include "win/gbk_utf16.h"

#include <string>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 is the wide text of this build");

GbkText Utf16ToGbk(std::u16string_view utf16) {
  return Utf16ToGbk(std::wstring_view(reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size()));
}

template <>
std::u16string GbkToUtf16<char16_t>(std::string_view gbk) {
  const std::wstring wide = GbkToUtf16<wchar_t>(gbk);
  return std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}
