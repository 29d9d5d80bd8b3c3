// Scanning GBK texts in whole characters.
//
// A byte 0x81..0xFE followed by a trail byte (0x40..0xFE except 0x7F) is one
// double-byte character; every other byte is a character of its own. A
// separator or a searched text is only recognised where a character begins.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/bytes.h"

// Length in bytes (1 or 2) of the character that begins at `at`.
size_t GbkCharLength(std::string_view text, size_t at);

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
