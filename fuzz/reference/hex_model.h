// Hex text as the system documents it, written for clarity rather than
// speed, to check the codec against.
//
// Encoding: two upper-case digits per byte, high nibble first, one space
// between pairs. Decoding: remove spaces and full-width spaces (A1 A1), taking
// a byte of 0x80 or above together with the byte after it as one character;
// then remove CR LF pairs; clean twice; an odd length gives nothing; a byte
// that is not a hex digit counts as 0.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace reference {

inline GbkText EncodeHex(const uint8_t* data, size_t size) {
  GbkText out;
  for (size_t i = 0; i < size; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", data[i]);
    if (i > 0) out += ' ';
    out += pair;
  }
  return out;
}

inline std::string WithoutSpaces(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const bool wide = static_cast<uint8_t>(text[i]) >= 0x80 && i + 1 < text.size();
    const std::string_view character = text.substr(i, wide ? 2 : 1);
    if (character != " " && character != "\xA1\xA1") out += character;
    i += character.size();
  }
  return out;
}

inline std::string WithoutLineBreaks(std::string text) {
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 2);
  return text;
}

inline int NibbleOf(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

inline ByteBuffer DecodeHex(std::string_view text) {
  std::string clean(text);
  for (int round = 0; round < 2; ++round) clean = WithoutLineBreaks(WithoutSpaces(clean));
  ByteBuffer out;
  if (clean.size() % 2 != 0) return out;
  for (size_t k = 0; k < clean.size(); k += 2) {
    out.push_back(static_cast<uint8_t>(NibbleOf(clean[k]) * 16 + NibbleOf(clean[k + 1])));
  }
  return out;
}

}  // namespace reference
