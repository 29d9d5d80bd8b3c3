#include "relogin/account_path.h"

#include "base/gbk_text.h"

namespace {

bool IsUnsafeInPath(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '\'' || c == '"' || c == '[' || c == ']' || c == '\\';
}

}  // namespace

std::optional<GbkText> AccountInfoPath(const GbkText& account_name) {
  for (size_t i = 0; i < account_name.size(); i += GbkCharLength(account_name, i)) {
    // A lead byte must be followed by a trail byte; a quote there would
    // otherwise surface on its own once the text is converted.
    if (IsIncompleteGbkChar(account_name, i)) return std::nullopt;
    if (GbkCharLength(account_name, i) == 2) continue;
    const unsigned char c = static_cast<unsigned char>(account_name[i]);
    if (c >= 0x80 || IsUnsafeInPath(c)) return std::nullopt;  // 0x80 or 0xFF alone, or unsafe
  }
  // "附加信息" in code page 936, written as bytes so that every compiler of
  // this file gives the same text.
  return "['" + account_name + "'].\xB8\xBD\xBC\xD3\xD0\xC5\xCF\xA2";
}
