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
// text read into a text that is kept. Up to 32 bytes are checked and copied
// inline, as words that may overlap; a longer text, or one with a zero byte,
// is scanned with TextLengthWithin and assigned.
void AssignTextWithin(GbkText& into, const uint8_t* bytes, size_t count);

namespace text_length_detail {

void AssignScanned(GbkText& into, const uint8_t* bytes, size_t count);

// Non-zero exactly when some byte of w is 0.
constexpr uint32_t ZeroByteIn(uint32_t w) { return (w - 0x01010101u) & ~w & 0x80808080u; }

// Word i of kWords over `count` bytes, 2 * kWords <= count <= 4 * kWords:
// the first half from the start, the second half ending at the end, so that
// together they cover every byte and none lies outside.
template <size_t kWords>
constexpr size_t WordAt(size_t i, size_t count) {
  return i < kWords / 2 ? 4 * i : count - 4 * (kWords - i);
}

// The text as kWords words, when none holds a zero byte; false otherwise,
// with nothing done.
template <size_t kWords>
[[gnu::always_inline]] inline bool AssignWords(GbkText& into, const uint8_t* bytes, size_t count) {
  uint32_t w[kWords];
  uint32_t zero = 0;
  for (size_t i = 0; i < kWords; ++i) {
    std::memcpy(&w[i], bytes + WordAt<kWords>(i, count), 4);
    zero |= ZeroByteIn(w[i]);
  }
  if (zero != 0) return false;
  into.resize(count);
  char* const to = into.data();
  for (size_t i = 0; i < kWords; ++i) std::memcpy(to + WordAt<kWords>(i, count), &w[i], 4);
  return true;
}

}  // namespace text_length_detail

inline void AssignTextWithin(GbkText& into, const uint8_t* bytes, size_t count) {
  using namespace text_length_detail;
  const bool done = count < 4    ? false
                    : count <= 8  ? AssignWords<2>(into, bytes, count)
                    : count <= 16 ? AssignWords<4>(into, bytes, count)
                    : count <= 32 ? AssignWords<8>(into, bytes, count)
                                  : false;
  if (!done) AssignScanned(into, bytes, count);
}
