// TextLength: the number of bytes before a text's first 0 byte, 0 for a
// missing text; the one scan the table, the push path and every other reader
// of NUL-terminated texts share.
//
// It reads 32 bytes at a time with AVX2, 16 with SSE2, else 4 with a word
// trick, each exactly as the byte loop counts (text_length_forms.h). The form
// is chosen on the first call and kept for the process; any thread may call.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace text_length_detail {
using Form = uint32_t (*)(const char* text);
// Starts as a form that chooses the processor's best, stores it and runs it.
extern std::atomic<Form> chosen;
}  // namespace text_length_detail

inline uint32_t TextLength(const char* text) {
  return text ? text_length_detail::chosen.load(std::memory_order_relaxed)(text) : 0;
}

// The bytes before the first 0 byte among the `count` at `bytes` (all of
// them when none is 0): a packet's text, taken up to its first zero byte. It
// reads 16 bytes at a time where the processor has SSE2, whole aligned blocks
// that never touch a page the bytes do not.
size_t TextLengthWithin(const uint8_t* bytes, size_t count);
