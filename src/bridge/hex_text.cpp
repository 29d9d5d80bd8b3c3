#include "bridge/hex_text.h"

#include <array>

#include "base/gbk_text.h"
#include "base/hex_digits.h"

namespace {

// Nibble value of every byte; anything that is not a hex digit reads as 0.
constexpr std::array<uint8_t, 256> MakeNibbleTable() {
  std::array<uint8_t, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<uint8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<uint8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<uint8_t>(c - 'a' + 10);
  return table;
}
constexpr std::array<uint8_t, 256> kNibble = MakeNibbleTable();

// One cleaning round: spaces and full-width spaces out (whole GBK characters),
// then CR LF pairs out.
std::string CleanOnce(std::string_view in) {
  std::string spaced;
  spaced.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    const auto c = static_cast<uint8_t>(in[i]);
    if (GbkCharLength(in, i, kHexCleaningRule) == 2) {
      if (!(c == 0xA1 && static_cast<uint8_t>(in[i + 1]) == 0xA1)) spaced.append(in.substr(i, 2));
      i += 2;
    } else {
      if (c != 0x20) spaced.push_back(in[i]);
      ++i;
    }
  }
  std::string out;
  out.reserve(spaced.size());
  for (size_t i = 0; i < spaced.size(); ++i) {
    if (spaced[i] == '\r' && i + 1 < spaced.size() && spaced[i + 1] == '\n') {
      ++i;
      continue;
    }
    out.push_back(spaced[i]);
  }
  return out;
}

ByteBuffer DecodePairs(std::string_view clean) {
  if (clean.size() % 2 != 0) return {};
  ByteBuffer out(clean.size() / 2);
  for (size_t k = 0; k < out.size(); ++k) {
    out[k] = static_cast<uint8_t>(kNibble[static_cast<uint8_t>(clean[2 * k])] * 16 +
                                  kNibble[static_cast<uint8_t>(clean[2 * k + 1])]);
  }
  return out;
}

}  // namespace

GbkText BytesToHexText(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  GbkText out(3 * size - 1, ' ');
  for (size_t i = 0; i < size; ++i) {
    out[3 * i] = UpperHexDigit(data[i] >> 4);
    out[3 * i + 1] = UpperHexDigit(data[i]);
  }
  return out;
}

ByteBuffer HexTextToBytes(std::string_view text) {
  if (text.empty()) return {};
  // The host's texts are canonical: with no CR and no GBK byte the cleaning is
  // only the removal of spaces, so decode in one pass while skipping them.
  bool simple = true;
  size_t digits = 0;
  for (const char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == '\r' || IsGbkLeadByte(c, kHexCleaningRule)) {
      simple = false;
      break;
    }
    if (c != ' ') ++digits;
  }
  if (!simple) return DecodePairs(CleanOnce(CleanOnce(text)));
  if (digits % 2 != 0) return {};
  ByteBuffer out(digits / 2);
  size_t k = 0;
  int high = -1;
  for (const char ch : text) {
    if (ch == ' ') continue;
    const uint8_t v = kNibble[static_cast<uint8_t>(ch)];
    if (high < 0) {
      high = v;
    } else {
      out[k++] = static_cast<uint8_t>(high * 16 + v);
      high = -1;
    }
  }
  return out;
}
