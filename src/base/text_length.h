// TextLength: the number of bytes before a text's first 0 byte, 0 for a
// missing text; the one scan the table, the push path and every other reader
// of NUL-terminated texts share.
//
// It reads 32 bytes at a time with AVX2, 16 with SSE2, else 4 with a word
// trick, each exactly as the byte loop counts (text_length_forms.h). The form
// is the widest that UsableFeatures allows, asked at each call; any thread may
// call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/bytes.h"
#include "base/processor_features.h"
#include "base/text_length_forms.h"

inline uint32_t TextLength(const char* text) {
  if (!text) return 0;
  const ProcessorFeatures& usable = UsableFeatures();
  if (usable.avx2) return text_length_forms::Avx2(text);
  if (usable.sse2) return text_length_forms::Sse2(text);
  return text_length_forms::Words(text);
}

// The bytes before the first 0 byte among the `count` at `bytes` (all of
// them when none is 0): a packet's text, taken up to its first zero byte. It
// reads 16 bytes at a time where UsableFeatures has SSE2, whole aligned blocks
// that never touch a page the bytes do not.
size_t TextLengthWithin(const uint8_t* bytes, size_t count);

// `into` made the text of the `count` bytes at `bytes` up to their first zero
// byte, in the block it already has when that is large enough: a packet's
// text read into a text that is kept. Up to 16 bytes are checked and copied
// inline, as four words that may overlap; a longer text, or one with a zero
// byte, is scanned with TextLengthWithin and assigned.
void AssignTextWithin(GbkText& into, const uint8_t* bytes, size_t count);

namespace text_length_detail {

void AssignScanned(GbkText& into, const uint8_t* bytes, size_t count);

// Non-zero exactly when some byte of w is 0.
constexpr uint32_t ZeroByteIn(uint32_t w) { return (w - 0x01010101u) & ~w & 0x80808080u; }

inline uint32_t Word(const uint8_t* at) {
  uint32_t w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

}  // namespace text_length_detail

inline void AssignTextWithin(GbkText& into, const uint8_t* bytes, size_t count) {
  using namespace text_length_detail;
  if (count < 4 || count > 16) {
    AssignScanned(into, bytes, count);
    return;
  }
  // Words at 0, 4, count - 8 and count - 4, held within the bytes: together
  // they cover every byte from 4 to 16 of them.
  const size_t at[4] = {0, count < 8 ? count - 4 : 4, count < 8 ? 0 : count - 8, count - 4};
  const uint32_t w0 = Word(bytes + at[0]), w1 = Word(bytes + at[1]), w2 = Word(bytes + at[2]), w3 = Word(bytes + at[3]);
  if (ZeroByteIn(w0) | ZeroByteIn(w1) | ZeroByteIn(w2) | ZeroByteIn(w3)) {
    AssignScanned(into, bytes, count);
    return;
  }
  into.resize(count);
  char* const to = into.data();
  std::memcpy(to + at[0], &w0, 4);
  std::memcpy(to + at[1], &w1, 4);
  std::memcpy(to + at[2], &w2, 4);
  std::memcpy(to + at[3], &w3, 4);
}
