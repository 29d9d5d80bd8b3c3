#include "base/text_length.h"

#include <cstring>

#include "base/text_length_forms.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define TEXT_LENGTH_X86 1
#endif

// Reads of whole aligned blocks, partly outside the text but inside its pages,
// which an address sanitizer would report as out of bounds.
#define WHOLE_BLOCK_READS __attribute__((no_sanitize_address))

namespace text_length_forms {

#ifdef TEXT_LENGTH_X86

__attribute__((target("avx2"))) WHOLE_BLOCK_READS uint32_t Avx2(const char* text) {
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

__attribute__((target("sse2"))) WHOLE_BLOCK_READS uint32_t Sse2(const char* text) {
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

#else

// Without x86 vectors the word form serves for both.
uint32_t Avx2(const char* text) { return Words(text); }
uint32_t Sse2(const char* text) { return Words(text); }

#endif

WHOLE_BLOCK_READS uint32_t Words(const char* text) {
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

uint32_t Bytes(const char* text) {
  const char* p = text;
  while (*p) ++p;
  return static_cast<uint32_t>(p - text);
}

}  // namespace text_length_forms

#ifdef TEXT_LENGTH_X86
namespace {

__attribute__((target("sse2"))) WHOLE_BLOCK_READS size_t WithinSse2(const uint8_t* bytes, size_t count) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(bytes);
  const uint8_t* block = reinterpret_cast<const uint8_t*>(address & ~uintptr_t{15});
  const uint8_t* const end = bytes + count;
  const __m128i zero = _mm_setzero_si128();
  uint32_t mask = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
  mask >>= (address & 15);
  for (;;) {
    if (mask) {
      const uint8_t* const at = (block < bytes ? bytes : block) + __builtin_ctz(mask);
      return at < end ? static_cast<size_t>(at - bytes) : count;
    }
    block += 16;
    if (block >= end) return count;
    mask = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
  }
}

}  // namespace
#endif

size_t TextLengthWithin(const uint8_t* bytes, size_t count) {
  if (count == 0) return 0;
#ifdef TEXT_LENGTH_X86
  if (UsableFeatures().sse2) return WithinSse2(bytes, count);
#endif
  const void* zero = std::memchr(bytes, 0, count);
  return zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes) : count;
}

void text_length_detail::AssignScanned(GbkText& into, const uint8_t* bytes, size_t count) {
  into.assign(reinterpret_cast<const char*>(bytes), TextLengthWithin(bytes, count));
}
