#include "table/hash_functions.h"

#include <immintrin.h>

#include <cstring>

namespace table_hash {

namespace {

inline uint32_t LoadWord(const uint8_t* p) {
  // Copied with memcpy because p may have any alignment.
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
  // With a start of 0 and no final inversion, leading 0 bytes leave crc at 0, so runs of 0 bytes
  // collide whatever their length.
  uint32_t crc = 0;
  for (; size >= 4; p += 4, size -= 4) crc = _mm_crc32_u32(crc, LoadWord(p));
  for (; size > 0; ++p, --size) crc = _mm_crc32_u8(crc, *p);
  return crc;
}

__attribute__((target("sse4.2"))) uint32_t Crc32cByte(uint32_t crc, uint8_t byte) {
  return _mm_crc32_u8(crc, byte);
}

__attribute__((target("sse4.2"))) uint32_t Crc32cLong(uint64_t key) {
  // Low half first, to match Crc32c over the key's eight bytes in memory.
  const uint32_t crc = _mm_crc32_u32(0, static_cast<uint32_t>(key));
  return _mm_crc32_u32(crc, static_cast<uint32_t>(key >> 32));
}

namespace {

// A 0 byte borrows and sets its top bit: 0x41004141 gives 0x00800000, while 0x41414141 gives 0.
inline bool HasZeroByte(uint32_t w) { return ((w - 0x01010101u) & ~w & 0x80808080u) != 0; }

}  // namespace

__attribute__((target("sse4.2"))) TextHash Crc32cText(const char* text, size_t size) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  uint32_t crc = 0;
  size_t i = 0;
  // Two words per step while neither holds a 0 byte, then one, then bytes.
  for (; i + 8 <= size; i += 8) {
    const uint32_t a = LoadWord(p + i), b = LoadWord(p + i + 4);
    if (HasZeroByte(a) || HasZeroByte(b)) break;
    crc = _mm_crc32_u32(_mm_crc32_u32(crc, a), b);
  }
  // After a break the first word may still be whole: "abcdef" and its 0 byte, size 8, take "abcd"
  // here, then e and f below, and return length 6.
  if (i + 4 <= size) {
    const uint32_t a = LoadWord(p + i);
    if (!HasZeroByte(a)) {
      crc = _mm_crc32_u32(crc, a);
      i += 4;
    }
  }
  for (; i < size && p[i] != 0; ++i) crc = _mm_crc32_u8(crc, p[i]);
  return {crc, static_cast<uint32_t>(i)};
}

// Four steps of h = h * 31 + byte at once: the same value, with one multiply
// on the dependency chain per 4 bytes instead of four.
inline uint32_t Multiply31Word(uint32_t h, const uint8_t* p) {
  // The factors are 31 to the powers 4, 3, 2 and 1; unsigned wraparound keeps the result exact
  // modulo 2^32.
  return h * 923521u + p[0] * 29791u + p[1] * 961u + p[2] * 31u + p[3];
}

TextHash Multiply31Text(const char* text, size_t size) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  uint32_t h = 0;
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    const uint32_t w = LoadWord(p + i);
    if (HasZeroByte(w)) break;
    h = Multiply31Word(h, p + i);
  }
  for (; i < size && p[i] != 0; ++i) h = h * 31u + p[i];
  return {h, static_cast<uint32_t>(i)};
}

uint32_t Multiply31(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t h = 0;
  size_t i = 0;
  for (; i + 4 <= size; i += 4) h = Multiply31Word(h, p + i);
  for (; i < size; ++i) h = h * 31u + p[i];
  return h;
}

uint32_t Multiply31Long(uint64_t key) {
  uint32_t h = 0;
  // Lowest byte first, as Multiply31 would read the key from memory.
  for (int i = 0; i < 8; ++i) h = h * 31u + static_cast<uint8_t>(key >> (8 * i));
  return h;
}

uint32_t HashLong(bool crc, int64_t key) {
  // `crc` may be true only on a processor with SSE4.2.
  return crc ? Crc32cLong(static_cast<uint64_t>(key)) : Multiply31Long(static_cast<uint64_t>(key));
}

// 8 gives 3; 0, 1 and non-powers such as 12 all give 0.
uint32_t Log2(uint32_t n) { return n >= 2 && (n & (n - 1)) == 0 ? static_cast<uint32_t>(__builtin_ctz(n)) : 0; }

bool BytesEqual(const void* a, const void* b, uint32_t length) {
  if (!a || !b || length == 0) return false;
  if (a == b) return true;
  return BytesEqualWidest(a, b, length);
}

__attribute__((target("sse2"))) bool BytesEqualSse2(const void* a, const void* b, size_t size) {
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  for (; size >= 16; x += 16, y += 16, size -= 16) {
    const __m128i vx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
    const __m128i vy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    // One mask bit per equal byte, so 0xFFFF means all 16 match.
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
  // At most 7 bytes remain: one word, then up to three single bytes.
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
