/*
 * Cuts and searches GBK text by walking it from one character start to the next, so a trail byte
 * that happens to equal a separator or needle byte never starts a match.
 */
#include "base/gbk_text.h"

namespace {

// One character as a number (a double-byte character as lead * 256 + trail),
// folded to lower case when asked.
unsigned CharCode(std::string_view text, size_t at, size_t length, bool fold) {
  // A single byte stays below 0x100 and a pair is at least 0x8140, so the two never compare equal.
  const uint8_t first = static_cast<uint8_t>(text[at]);
  if (length == 1) return fold && first >= 'A' && first <= 'Z' ? first + 0x20u : first;
  unsigned code = first * 256u + static_cast<uint8_t>(text[at + 1]);
  if (!fold) return code;
  if (code >= 0xA3C1 && code <= 0xA3DA) return code + 0x20;  // full-width A..Z
  if (code >= 0xA6A1 && code <= 0xA6B8) return code + 0x20;  // Greek capitals
  if (code >= 0xA7A1 && code <= 0xA7C1) return code + 0x30;  // Cyrillic capitals
  return code;
}

}  // namespace

std::vector<GbkText> SplitGbk(std::string_view text, std::string_view separator) {
  std::vector<GbkText> segments;
  if (text.empty()) return segments;
  size_t start = 0;
  size_t at = 0;
  while (at < text.size()) {
    // An empty separator must not match here: at would stop advancing and the loop would never
    // end.
    if (!separator.empty() && text.substr(at, separator.size()) == separator) {
      segments.emplace_back(text.substr(start, at - start));
      at += separator.size();
      start = at;
    } else {
      at += GbkCharLength(text, at);
    }
  }
  if (start < text.size()) segments.emplace_back(text.substr(start));
  return segments;
}

size_t FindGbk(std::string_view text, std::string_view needle, size_t from, bool ignore_case) {
  for (size_t at = 0; at <= text.size(); at += at < text.size() ? GbkCharLength(text, at) : 1) {
    // The walk begins at 0 even for a larger from, since only that shows where characters start; a
    // from inside a pair moves on to the next character.
    if (at < from) continue;
    size_t t = at;
    size_t n = 0;
    while (n < needle.size() && t < text.size()) {
      const size_t t_length = GbkCharLength(text, t);
      const size_t n_length = GbkCharLength(needle, n);
      if (CharCode(text, t, t_length, ignore_case) != CharCode(needle, n, n_length, ignore_case)) break;
      t += t_length;
      n += n_length;
    }
    if (n == needle.size()) return at;
  }
  return std::string_view::npos;
}
