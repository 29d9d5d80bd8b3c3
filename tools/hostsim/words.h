// The words of a scenario step (GBK text), and the forms values take in them.
//
//   bare            ends at a space or tab
//   "quoted"        may hold spaces; \" \\ \n \r \t and \xNN stand for the byte
//                   they name, every other byte for itself
//   name=value      with pairs on: a bare word whose part before the first =
//   name~=value     is a name (ASCII letters, digits, _ and .); the value may
//                   be bare or quoted (text="two words")
//   : and ;         with separators on: words of their own wherever they stand
//                   outside quotes (so a bare word cannot hold them)
//
// Scanning goes in whole GBK characters: a trail byte that happens to be \ or
// " belongs to its character. Texts print in the quoted form, so that what
// the simulator prints can be pasted back into a scenario.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace hostsim {

struct Word {
  std::string text;    // the word, or a pair's value; quotes removed, escapes resolved
  std::string name;    // a pair's name ("" for a plain word)
  bool contains = false;  // the pair was written name~=value
  bool quoted = false;
  char separator = 0;  // ':' or ';' when the word is that separator
  bool pair() const { return !name.empty(); }
};

struct WordOptions {
  bool pairs = false;
  bool separators = false;
};

// False with a message in `error` for an unclosed quote, an unknown escape
// or a quote that does not end its word.
bool SplitWords(std::string_view text, WordOptions options, std::vector<Word>& words, std::string& error);

// The text as it is when a bare word can hold it, else quoted (QuotedText,
// bridge/packet_value.h).
std::string BareOrQuoted(std::string_view gbk);

// A decimal integer (optional minus sign) from low to high, and nothing else.
bool ParseInteger(std::string_view text, int64_t low, int64_t high, int64_t& value);
// Hexadecimal digit pairs; spaces between them are allowed.
bool ParseHex(std::string_view text, ByteBuffer& bytes);

}  // namespace hostsim
