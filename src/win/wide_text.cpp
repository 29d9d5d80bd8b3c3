#include "win/wide_text.h"

#include <windows.h>

namespace {
constexpr UINT kGbk = 936;
}

std::wstring GbkToWide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(kGbk, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  if (length > 0) MultiByteToWideChar(kGbk, 0, text.data(), size, wide.data(), length);
  return wide;
}

GbkText WideToGbk(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(kGbk, 0, text.data(), size, nullptr, 0, "?", nullptr);
  GbkText gbk(static_cast<size_t>(length), '\0');
  if (length > 0) WideCharToMultiByte(kGbk, 0, text.data(), size, gbk.data(), length, "?", nullptr);
  return gbk;
}

bool IsLetter(wchar_t c) {
  WORD type = 0;
  return GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & C1_ALPHA);
}
