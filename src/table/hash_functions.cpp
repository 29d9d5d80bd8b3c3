#include "table/hash_functions.h"

#include <immintrin.h>

#include <cstring>

namespace table_hash {

namespace {

inline uint32_t LoadWord(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

inline uint64_t LoadLong(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

}  // namespace

__attribute__((target("sse4.2"))) uint32_t Crc32c(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t crc = 0;
  for (; size >= 4; p += 4, size -= 4) crc = _mm_crc32_u32(crc, LoadWord(p));
  for (; size > 0; ++p, --size) crc = _mm_crc32_u8(crc, *p);
  return crc;
}

__attribute__((target("sse4.2"))) uint32_t Crc32cByte(uint32_t crc, uint8_t byte) {
  return _mm_crc32_u8(crc, byte);
}

__attribute__((target("sse4.2"))) uint32_t Crc32cLong(uint64_t key) {
  const uint32_t crc = _mm_crc32_u32(0, static_cast<uint32_t>(key));
  return _mm_crc32_u32(crc, static_cast<uint32_t>(key >> 32));
}

uint32_t Multiply31(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t h = 0;
  for (size_t i = 0; i < size; ++i) h = h * 31u + p[i];
  return h;
}

uint32_t Multiply31Long(uint64_t key) {
  uint32_t h = 0;
  for (int i = 0; i < 8; ++i) h = h * 31u + static_cast<uint8_t>(key >> (8 * i));
  return h;
}

// The wide scans read whole aligned blocks, some bytes of which may lie before
// the text or after its 0 byte, always inside the pages the text occupies.
// An address sanitizer would see those reads as out of bounds, hence the
// exemption.
#define TABLE_WHOLE_BLOCK_READS __attribute__((no_sanitize_address))

__attribute__((target("avx2"))) TABLE_WHOLE_BLOCK_READS uint32_t TextLengthAvx2(const char* text) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(text);
  const char* block = reinterpret_cast<const char*>(address & ~uintptr_t{31});
  const __m256i zero = _mm256_setzero_si256();
  uint32_t mask = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(block)), zero)));
  mask >>= (address & 31);
  if (mask) return static_cast<uint32_t>(__builtin_ctz(mask));
  for (;;) {
    block += 32;
    mask = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(block)), zero)));
    if (mask) return static_cast<uint32_t>(block - text) + static_cast<uint32_t>(__builtin_ctz(mask));
  }
}

__attribute__((target("sse2"))) TABLE_WHOLE_BLOCK_READS uint32_t TextLengthSse2(const char* text) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(text);
  const char* block = reinterpret_cast<const char*>(address & ~uintptr_t{15});
  const __m128i zero = _mm_setzero_si128();
  uint32_t mask = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
  mask >>= (address & 15);
  if (mask) return static_cast<uint32_t>(__builtin_ctz(mask));
  for (;;) {
    block += 16;
    mask = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
    if (mask) return static_cast<uint32_t>(block - text) + static_cast<uint32_t>(__builtin_ctz(mask));
  }
}

TABLE_WHOLE_BLOCK_READS uint32_t TextLengthWords(const char* text) {
  const char* p = text;
  // Byte by byte up to a word boundary, then whole aligned words.
  for (; reinterpret_cast<uintptr_t>(p) & 3; ++p) {
    if (*p == 0) return static_cast<uint32_t>(p - text);
  }
  for (;; p += 4) {
    uint32_t w;
    std::memcpy(&w, __builtin_assume_aligned(p, 4), sizeof w);
    // Non-zero exactly when some byte of w is 0.
    if ((w - 0x01010101u) & ~w & 0x80808080u) break;
  }
  while (*p) ++p;
  return static_cast<uint32_t>(p - text);
}

uint32_t TextLengthBytes(const char* text) {
  const char* p = text;
  while (*p) ++p;
  return static_cast<uint32_t>(p - text);
}

__attribute__((target("sse2"))) bool BytesEqualSse2(const void* a, const void* b, size_t size) {
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  for (; size >= 16; x += 16, y += 16, size -= 16) {
    const __m128i vx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
    const __m128i vy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(vx, vy)) != 0xFFFF) return false;
  }
  if (size >= 8) {
    if (LoadLong(x) != LoadLong(y)) return false;
    x += 8, y += 8, size -= 8;
  }
  if (size >= 4) {
    if (LoadWord(x) != LoadWord(y)) return false;
    x += 4, y += 4, size -= 4;
  }
  for (; size > 0; ++x, ++y, --size) {
    if (*x != *y) return false;
  }
  return true;
}

bool BytesEqualWords(const void* a, const void* b, size_t size) {
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  for (; size >= 8; x += 8, y += 8, size -= 8) {
    if (LoadLong(x) != LoadLong(y)) return false;
  }
  if (size >= 4) {
    if (LoadWord(x) != LoadWord(y)) return false;
    x += 4, y += 4, size -= 4;
  }
  for (; size > 0; ++x, ++y, --size) {
    if (*x != *y) return false;
  }
  return true;
}

}  // namespace table_hash
