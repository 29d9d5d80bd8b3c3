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
