#include "words.h"

#include <algorithm>
#include <cstdio>

#include "base/gbk_text.h"
#include "bridge/packet_value.h"

namespace hostsim {
namespace {

// A newline is not a space here, so one inside the text becomes part of a bare word, while the \r
// of a line ending is dropped.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }
// ASCII only: a bare word such as 名=x therefore stays one plain word, not a pair.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text whose opening quote is at `at`; `at` ends after the
// closing quote.
bool ReadQuoted(std::string_view text, size_t& at, std::string& out, std::string& error) {
  ++at;
  while (at < text.size()) {
    const size_t n = GbkCharLength(text, at);
    const char c = text[at];
    if (n == 2) {
      out.append(text.substr(at, 2));
      at += 2;
    } else if (c == '"') {
      ++at;
      return true;
    } else if (c == '\\') {
      // A backslash as the last byte leaves the loop and is reported as a missing closing quote.
      if (at + 1 >= text.size()) break;
      const char e = text[at + 1];
      at += 2;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
          const int high = at < text.size() ? HexDigit(text[at]) : -1;
          const int low = at + 1 < text.size() ? HexDigit(text[at + 1]) : -1;
          if (high < 0 || low < 0) {
            error = "\\x takes two hexadecimal digits";
            return false;
          }
          // \x0A gives 0 * 16 + 10 = 10; exactly two digits are taken, so in \x0A1 the 1 is
          // ordinary text.
          out += static_cast<char>(high * 16 + low);
          at += 2;
          break;
        }
        default:
          error = std::string("unknown escape \\") + e + " in a quoted text (known: \\\" \\\\ \\n \\r \\t \\xNN)";
          return false;
      }
    } else {
      out += c;
      ++at;
    }
  }
  error = "a quoted text has no closing quote";
  return false;
}

}  // namespace

// On failure `words` still holds the words finished before the error.
bool SplitWords(std::string_view text, WordOptions options, std::vector<Word>& words, std::string& error) {
  words.clear();
  size_t at = 0;
  const auto ends_word = [&](size_t i) {
    return i >= text.size() || IsSpace(text[i]) || (options.separators && (text[i] == ':' || text[i] == ';'));
  };
  while (at < text.size()) {
    if (IsSpace(text[at])) {
      ++at;
      continue;
    }
    Word word;
    if (options.separators && (text[at] == ':' || text[at] == ';')) {
      word.separator = text[at++];
      words.push_back(word);
      continue;
    }
    if (options.pairs && text[at] != '"') {
      size_t end = at;
      while (end < text.size() && IsNameChar(text[end])) ++end;
      // The name must be non-empty and stop right at the operator: =x and a~b stay plain words,
      // and in a=b=c the name is a and the value b=c.
      if (end > at && end < text.size() && (text[end] == '=' || text.substr(end, 2) == "~=")) {
        word.name = std::string(text.substr(at, end - at));
        word.contains = text[end] == '~';
        at = end + (word.contains ? 2 : 1);
      }
    }
    // Checked again since the cursor may now stand after name= or at the end of the text; name=
    // alone gives a pair with an empty value.
    if (at < text.size() && text[at] == '"') {
      word.quoted = true;
      if (!ReadQuoted(text, at, word.text, error)) return false;
      if (!ends_word(at)) {
        error = "a quoted text must end its word (a space after the closing quote)";
        return false;
      }
    } else {
      // A quote inside a bare word is an ordinary character: ab"c is kept as written.
      while (!ends_word(at)) {
        const size_t n = GbkCharLength(text, at);
        word.text.append(text.substr(at, n));
        at += n;
      }
    }
    words.push_back(std::move(word));
  }
  return true;
}

std::string BareOrQuoted(std::string_view text) {
  const std::string quoted = QuotedText(text);
  const bool plain = !text.empty() && quoted.size() == text.size() + 2 &&
                     text.find_first_of(" :;=") == std::string_view::npos;
  return plain ? std::string(text) : quoted;
}

// `value` is also written when the number fits 64 bits but lies outside low..high, so use it only
// after true.
bool ParseInteger(std::string_view text, int64_t low, int64_t high, int64_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // UINT64_MAX has 20 digits; leading zeros count towards the limit.
  if (text.empty() || text.size() > 20) return false;
  uint64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, as an unsigned overflow would wrap silently to a small number.
    if (magnitude > (UINT64_MAX - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  if (negative) {
    if (magnitude > uint64_t{1} << 63) return false;
    // 2^63 has no positive int64_t, so the lowest value cannot be made by negating.
    value = magnitude == uint64_t{1} << 63 ? INT64_MIN : -static_cast<int64_t>(magnitude);
  } else {
    if (magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
    value = static_cast<int64_t>(magnitude);
  }
  return value >= low && value <= high;
}

// `high` holds the first digit of an open pair, -1 between pairs. Empty text succeeds with no
// bytes; an odd digit count fails, leaving the pairs read so far in `bytes`.
bool ParseHex(std::string_view text, ByteBuffer& bytes) {
  bytes.clear();
  int high = -1;
  for (char c : text) {
    if (c == ' ') {
      if (high >= 0) return false;  // a space inside a pair
      continue;
    }
    const int d = HexDigit(c);
    if (d < 0) return false;
    if (high < 0) {
      high = d;
    } else {
      bytes.push_back(static_cast<uint8_t>(high * 16 + d));
      high = -1;
    }
  }
  return high < 0;
}

}  // namespace hostsim
