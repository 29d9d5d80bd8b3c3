#include "relogin/settings_text.h"

#include "base/gbk_text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The full-width digits, A3 B0 to A3 B9 in GBK.
bool HasFullWidthDigit(std::string_view text) {
  for (size_t at = 0; at < text.size(); at += GbkCharLength(text, at)) {
    if (GbkCharLength(text, at) == 2 && static_cast<uint8_t>(text[at]) == 0xA3 &&
        static_cast<uint8_t>(text[at + 1]) >= 0xB0 && static_cast<uint8_t>(text[at + 1]) <= 0xB9) {
      return true;
    }
  }
  return false;
}

// Whether `bytes` is well-formed UTF-8 holding at least one character beyond
// ASCII. A sequence cut short at the very end counts as well-formed (the
// bytes may be the first part of a file).
bool LooksUtf8(std::string_view bytes) {
  bool beyond_ascii = false;
  for (size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<uint8_t>(bytes[at]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                          : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0) return false;
    for (size_t i = 1; i < length; ++i) {
      if (at + i == bytes.size()) return beyond_ascii || length > 1;
      if ((static_cast<uint8_t>(bytes[at + i]) & 0xC0) != 0x80) return false;
    }
    beyond_ascii = beyond_ascii || length > 1;
    at += length;
  }
  return beyond_ascii;
}

}  // namespace

NumberText ClassifyNumber(std::string_view text) {
  // Blanks at the ends count for nothing, as the number's reader skips them.
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return NumberText::kEmpty;
  if (HasFullWidthDigit(text)) return NumberText::kFullWidth;
  size_t at = text[0] == '+' || text[0] == '-' ? 1 : 0;
  if (at == text.size() || !IsDigit(text[at])) return NumberText::kNoDigits;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at == text.size() ? NumberText::kPlain : NumberText::kTrailing;
}

GbkText NumberProblem(NumberText kind) {
  switch (kind) {
    case NumberText::kTrailing:
      return "数字后有多余字符";
    case NumberText::kFullWidth:
      return "全角数字";
    case NumberText::kNoDigits:
      return "不是数字";
    case NumberText::kEmpty:
    case NumberText::kPlain:
      break;
  }
  return {};
}

FileEncoding ClassifyFileEncoding(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") return FileEncoding::kGbk;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF" || LooksUtf8(bytes)) return FileEncoding::kUtf8;
  for (size_t at = 0; at < bytes.size(); at += GbkCharLength(bytes, at)) {
    const auto b = static_cast<uint8_t>(bytes[at]);
    // A lead byte cut off by the end of the bytes read is no fault of the file.
    if (at + 1 == bytes.size() && IsGbkLeadByte(b)) break;
    if (b == 0x80 || b == 0xFF || IsIncompleteGbkChar(bytes, at)) return FileEncoding::kNotGbk;
  }
  return FileEncoding::kGbk;
}

GbkText Excerpt(std::string_view text, size_t limit) {
  size_t end = 0;
  while (end < text.size() && end + GbkCharLength(text, end) <= limit) end += GbkCharLength(text, end);
  return end == text.size() ? GbkText(text) : GbkText(text.substr(0, end)) + "…";
}
