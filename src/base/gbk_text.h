// The GBK character rule, in one place for every scanner of the system.
//
// kGbkRule, the code page's own: a byte 0x81..0xFE followed by a trail byte
// (0x40..0xFE except 0x7F) is one double-byte character; every other byte is a
// character of its own (0x80, 0xFF, and a lead byte whose trail byte is
// missing or invalid). A separator or a searched text is only recognised where
// a character begins. (The hex text decoder has a variant of its own,
// bridge/hex_text.h.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/bytes.h"

struct GbkRule {
  uint8_t first_lead;
  uint8_t last_lead;
  bool any_trail;  // any byte may follow a lead byte
};

inline constexpr GbkRule kGbkRule{0x81, 0xFE, false};

constexpr bool IsGbkLeadByte(uint8_t b, const GbkRule& rule = kGbkRule) {
  return b >= rule.first_lead && b <= rule.last_lead;
}

constexpr bool IsGbkTrailByte(uint8_t b, const GbkRule& rule = kGbkRule) {
  return rule.any_trail || (b >= 0x40 && b <= 0xFE && b != 0x7F);
}

// Length in bytes (1 or 2) of the character that begins at `at` (< size).
constexpr size_t GbkCharLength(std::string_view text, size_t at, const GbkRule& rule = kGbkRule) {
  return at + 1 < text.size() && IsGbkLeadByte(static_cast<uint8_t>(text[at]), rule) &&
                 IsGbkTrailByte(static_cast<uint8_t>(text[at + 1]), rule)
             ? 2
             : 1;
}

// True when the byte at `at` (< size) is a lead byte that begins no whole
// character: the text ends inside the character, or the next byte cannot
// follow a lead byte.
constexpr bool IsIncompleteGbkChar(std::string_view text, size_t at, const GbkRule& rule = kGbkRule) {
  return IsGbkLeadByte(static_cast<uint8_t>(text[at]), rule) && GbkCharLength(text, at, rule) == 1;
}

// Cuts `text` at every occurrence of `separator`, left to right. An empty text
// gives no segments; empty segments before the first separator or between two
// are kept; a final empty segment (the text ends in the separator) is dropped.
std::vector<GbkText> SplitGbk(std::string_view text, std::string_view separator);

// Offset of the first occurrence of `needle` that begins at a character start
// at or after byte offset `from`, or npos. With `ignore_case`, letters match
// regardless of case: ASCII letters and the double-byte full-width Latin,
// Greek and Cyrillic letters of GBK. An empty needle is found at the first
// character start at or after `from`.
size_t FindGbk(std::string_view text, std::string_view needle, size_t from, bool ignore_case);
