// The table's hash functions and byte comparisons, in every form the
// processor may offer, and the small helpers of its bucket arithmetic.
// The usable processor features (base/processor_features.h) pick the form: a
// table's hash at its set-up, a comparison at each call; each wide form gives
// exactly the result of its byte-by-byte definition. Text lengths are
// TextLength's (base/text_length.h).
//
//   CRC-32C: Castagnoli polynomial (reflected 0x82F63B78), from 0, no final
//            inversion: what the SSE4.2 CRC32 instruction accumulates. Whole
//            4-byte words go through one instruction each, the rest byte by byte.
//   Multiply: h = h * 31 + byte (unsigned), modulo 2^32, from 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/processor_features.h"

namespace table_hash {

uint32_t Crc32c(const void* data, size_t size);
uint32_t Crc32cByte(uint32_t crc, uint8_t byte);
uint32_t Crc32cLong(uint64_t key);

uint32_t Multiply31(const void* data, size_t size);

// The hash of the bytes of a text before its first 0 byte, reading no more
// than size bytes, and their count. One pass where a length scan and a hash
// would take two. (Eight bytes: returned in registers.)
struct TextHash {
  uint32_t hash;
  uint32_t length;
};
TextHash Crc32cText(const char* text, size_t size);
TextHash Multiply31Text(const char* text, size_t size);
inline uint32_t Multiply31Byte(uint32_t h, uint8_t byte) { return h * 31u + byte; }
uint32_t Multiply31Long(uint64_t key);

// The hash of a 64-bit key's 8 bytes, least significant first: CRC-32C when
// crc is set, else the multiply form.
uint32_t HashLong(bool crc, int64_t key);

// The exponent of a power of two from 2 to 2^31, else 0.
uint32_t Log2(uint32_t n);

// Equality of two runs in the widest form the usable features allow; false
// when either run is missing or length is 0, true for the same memory.
bool BytesEqual(const void* a, const void* b, uint32_t length);

// Equality of two runs of size bytes (neither null): 16, 8, 4, then 1 byte at
// a time; the word form does without SSE2.
bool BytesEqualSse2(const void* a, const void* b, size_t size);
bool BytesEqualWords(const void* a, const void* b, size_t size);
// The one of the two that UsableFeatures allows.
inline bool BytesEqualWidest(const void* a, const void* b, size_t size) {
  return UsableFeatures().sse2 ? BytesEqualSse2(a, b, size) : BytesEqualWords(a, b, size);
}

// The same comparison for runs shorter than 16 bytes (no 16-byte step
// applies), inline for the short keys most lookups compare.
inline bool BytesEqualShort(const uint8_t* a, const uint8_t* b, size_t size) {
  if (size >= 8) {
    uint64_t x, y;
    __builtin_memcpy(&x, a, 8);
    __builtin_memcpy(&y, b, 8);
    if (x != y) return false;
    a += 8, b += 8, size -= 8;
  }
  if (size >= 4) {
    uint32_t x, y;
    __builtin_memcpy(&x, a, 4);
    __builtin_memcpy(&y, b, 4);
    if (x != y) return false;
    a += 4, b += 4, size -= 4;
  }
  for (; size > 0; ++a, ++b, --size) {
    if (*a != *b) return false;
  }
  return true;
}

}  // namespace table_hash
