#include "win/wide_text.h"

#include <windows.h>

#include <algorithm>

namespace {
constexpr UINT kGbk = 936;
bool IsSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDFFF; }
}  // namespace

template <>
std::wstring GbkToUtf16<wchar_t>(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(kGbk, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  if (length > 0) MultiByteToWideChar(kGbk, 0, text.data(), size, wide.data(), length);
  return wide;
}

GbkText Utf16ToGbk(std::wstring_view text) {
  if (text.empty()) return {};
  // Code page 936 holds no character outside the basic plane: each one (a
  // surrogate pair, or a lone surrogate) becomes one question mark here, the
  // same on every system.
  std::wstring plain;
  if (std::any_of(text.begin(), text.end(), IsSurrogate)) {
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      const wchar_t c = text[i];
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      plain += IsSurrogate(c) ? L'?' : c;
    }
    text = plain;
  }
  // Without best fit: a character the code page lacks becomes the default
  // character, never a look-alike that would change the data.
  const DWORD flags = WC_NO_BEST_FIT_CHARS;
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(kGbk, flags, text.data(), size, nullptr, 0, "?", nullptr);
  GbkText gbk(static_cast<size_t>(length), '\0');
  if (length > 0) WideCharToMultiByte(kGbk, flags, text.data(), size, gbk.data(), length, "?", nullptr);
  return gbk;
}

bool IsLetter(wchar_t c) {
  WORD type = 0;
  return GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & C1_ALPHA);
}
