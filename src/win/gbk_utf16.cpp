// GbkText and UTF-16 (base/bytes.h) in the DLL: the code page 936 conversion
// of wide_text.h; characters outside the Basic Multilingual Plane, which no
// 16-bit code page holds, become one "?" each here (the system would make two
// of a surrogate pair).
#include <string>

#include "base/bytes.h"
#include "base/utf8_text.h"
#include "win/wide_text.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 is the wide text of this build");

GbkText Utf16ToGbk(std::u16string_view utf16) {
  GbkText out;
  SplitAtSurrogates(
      utf16,
      [&](std::u16string_view run) {
        out += WideToGbk(std::wstring_view(reinterpret_cast<const wchar_t*>(run.data()), run.size()));
      },
      [&] { out += '?'; });
  return out;
}

std::u16string GbkToUtf16(std::string_view gbk) {
  const std::wstring wide = GbkToWide(gbk);
  return std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}
