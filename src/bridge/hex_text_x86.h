// The hex codec's x86 vector kernels (hex_text_x86.cpp), called by the
// portable decoder and encoder in hex_text.cpp for the paths that use SSSE3 or
// AVX2 (with POPCNT). Internal to the codec. Each kernel runs only where the
// processor has its instruction set (hex_paths::HaveSsse3, HaveAvx2); builds
// for other processors have them too, each reporting that it did nothing (no
// blocks, no characters), so the portable code calls them without asking
// which build it is in.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
// The vector code realigns the stack on entry: a caller in the host may
// arrive with only 4-byte alignment.
#define HEX_SSSE3 __attribute__((target("ssse3"), force_align_arg_pointer))
#define HEX_AVX2 __attribute__((target("avx2,popcnt"), force_align_arg_pointer))
#else
#define HEX_SSSE3
#define HEX_AVX2
#endif

namespace hex_x86 {

// Decodes the `size` characters at `in` from their start by blocks of 48
// (16 canonical groups "XY ") while they are canonical; when every whole
// block is, and the text ends in a pair, its last 47 characters (15 groups
// and the pair) as one block more, over bytes already written. Returns the
// bytes written; *used: the characters decoded, 48 a block or the whole
// text. A text of 47 characters, which has no whole block, is left alone.
HEX_SSSE3 size_t CanonicalRunSsse3(const uint8_t* in, size_t size, uint8_t* out, size_t* used);
HEX_AVX2 size_t CanonicalRunAvx2(const uint8_t* in, size_t size, uint8_t* out, size_t* used);

// Copies 16-byte blocks (32 with AVX2) without the bytes the cleaning rule
// removes to `digits` at *count: their spaces, and their full-width spaces and
// CR LF pairs wherever the block alone decides them. Goes on while the next
// block decides, enough bytes are left before `end` and *count is within
// limit; returns where it stopped. Writes up to 64 bytes past limit. The AVX2
// form takes each half register's lanes from a 1 MB table, filled the first
// time it meets a run of 64 bytes.
HEX_SSSE3 const uint8_t* CompactRunSsse3(const uint8_t* p, const uint8_t* end, uint8_t* digits, size_t* count,
                                         size_t limit);
HEX_AVX2 const uint8_t* CompactRunAvx2(const uint8_t* p, const uint8_t* end, uint8_t* digits, size_t* count,
                                       size_t limit);

// Pairs cleaned characters 16 at a time (64, then 32, with AVX2) into bytes,
// a non-digit counting as 0; returns the characters used.
HEX_SSSE3 size_t PairDigitsSsse3(const uint8_t* digits, size_t count, uint8_t* out);
HEX_AVX2 size_t PairDigitsAvx2(const uint8_t* digits, size_t count, uint8_t* out);

// Encodes 16 bytes to 48 characters per block (the last is the space after
// the block's last byte, so a block never holds the buffer's last byte);
// returns the blocks encoded.
HEX_SSSE3 size_t EncodeBlocksSsse3(const uint8_t* data, size_t blocks, char* out);

}  // namespace hex_x86
