// The hex codec's x86 vector kernels (declared in hex_text_x86.h): 16 groups
// of "XY " or 16 bytes at a time with SSSE3, 32 with AVX2. The helpers and
// tables here are inline and constant, for these kernels alone. Off x86 each
// kernel does nothing and says so (at the end of this file).
#include "bridge/hex_text_x86.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include "base/gbk_text.h"
#include "base/hex_digits.h"
#include "bridge/hex_text.h"

#define HEX_SSSE3_INLINE __attribute__((target("ssse3"), always_inline)) inline
#define HEX_AVX2_INLINE __attribute__((target("avx2,popcnt"), always_inline)) inline

// The cleaning rule's two-byte characters (kHexCleaningRule): every byte of
// 0x80 or more takes the byte after it along, whatever it is. The vector code
// finds such bytes by their top bit and leaves them to the portable code.
static_assert(kHexCleaningRule.first_lead == 0x80 && kHexCleaningRule.last_lead == 0xFF &&
              kHexCleaningRule.any_trail);

namespace hex_x86 {

// Lanes for 48 characters (16 groups) in three registers. Half k of a block
// (groups 8k to 8k + 7) is picked from registers k and k + 1 into the order
// high, low, high, low ...; encoding scatters high digit, low digit and space
// back into the three registers. 0x80: nothing (pshufb gives 0 there).
struct GroupLanes {
  alignas(16) uint8_t pick[2][2][16];     // [half][source][lane]
  alignas(16) uint8_t scatter[3][3][16];  // [high, low, space][register][lane]
};
constexpr GroupLanes MakeGroupLanes() {
  GroupLanes t{};
  for (int half = 0; half < 2; ++half) {
    for (int source = 0; source < 2; ++source) {
      for (int lane = 0; lane < 16; ++lane) {
        const int at = 3 * (8 * half + lane / 2) + lane % 2;
        t.pick[half][source][lane] = static_cast<uint8_t>(at / 16 == half + source ? at % 16 : 0x80);
      }
    }
  }
  for (int r = 0; r < 3; ++r) {
    for (int lane = 0; lane < 16; ++lane) {
      const int at = 16 * r + lane;
      t.scatter[0][r][lane] = static_cast<uint8_t>(at % 3 == 0 ? at / 3 : 0x80);
      t.scatter[1][r][lane] = static_cast<uint8_t>(at % 3 == 1 ? at / 3 : 0x80);
      t.scatter[2][r][lane] = at % 3 == 2 ? ' ' : 0;
    }
  }
  return t;
}
constexpr GroupLanes kLanes = MakeGroupLanes();

// The space lanes of the three registers of a block of 16 groups.
constexpr int kSpaceMask[3] = {0x4924, 0x2492, 0x9249};

// For every 8-bit mask of blanks, the lanes of the other bytes in order (then
// 0x80), for the lower and for the upper 8 lanes of a register, and their count.
struct CompactTables {
  alignas(16) uint8_t lanes[2][256][8];
  uint8_t count[256];
};
constexpr CompactTables MakeCompactTables() {
  CompactTables t{};
  for (int blanks = 0; blanks < 256; ++blanks) {
    int n = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (!(blanks & (1 << bit))) {
        t.lanes[0][blanks][n] = static_cast<uint8_t>(bit);
        t.lanes[1][blanks][n] = static_cast<uint8_t>(bit + 8);
        ++n;
      }
    }
    t.count[blanks] = static_cast<uint8_t>(n);
    for (; n < 8; ++n) t.lanes[0][blanks][n] = t.lanes[1][blanks][n] = 0x80;
  }
  return t;
}
constexpr CompactTables kCompact = MakeCompactTables();

HEX_SSSE3_INLINE __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// Digit values of 16 characters. The value is the smaller of c - '0' and
// (c | 0x20) - ('a' - 10) as unsigned bytes, which is right for every hex
// digit; a character is a digit exactly when its value, written back as a
// lower-case digit, gives c | 0x20 again. `ok` is 0xFF in those lanes.
HEX_SSSE3_INLINE __m128i DigitValues(__m128i c, __m128i& ok) {
  const __m128i lower = _mm_or_si128(c, _mm_set1_epi8(0x20));
  const __m128i value =
      _mm_min_epu8(_mm_sub_epi8(c, _mm_set1_epi8('0')), _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10)));
  ok = _mm_cmpeq_epi8(_mm_shuffle_epi8(Load(kLowerHexDigits), value), lower);
  return value;
}

// 16 digit values, high and low alternating, as 8 bytes in the low half.
HEX_SSSE3_INLINE __m128i PairUp(__m128i values) {
  return _mm_maddubs_epi16(values, _mm_set1_epi16(0x0110));  // 16 x the first of a pair + the second
}

// One block of 16 canonical groups in three registers: its 16 bytes to out,
// or false, with nothing written, where it is not canonical.
HEX_SSSE3_INLINE bool CanonicalBlock(__m128i r0, __m128i r1, __m128i r2, uint8_t* out) {
  const __m128i space = _mm_set1_epi8(' ');
  int wrong = (_mm_movemask_epi8(_mm_cmpeq_epi8(r0, space)) ^ kSpaceMask[0]) |
              (_mm_movemask_epi8(_mm_cmpeq_epi8(r1, space)) ^ kSpaceMask[1]) |
              (_mm_movemask_epi8(_mm_cmpeq_epi8(r2, space)) ^ kSpaceMask[2]);
  const __m128i digits0 =
      _mm_or_si128(_mm_shuffle_epi8(r0, Load(kLanes.pick[0][0])), _mm_shuffle_epi8(r1, Load(kLanes.pick[0][1])));
  const __m128i digits1 =
      _mm_or_si128(_mm_shuffle_epi8(r1, Load(kLanes.pick[1][0])), _mm_shuffle_epi8(r2, Load(kLanes.pick[1][1])));
  __m128i ok0, ok1;
  const __m128i values0 = DigitValues(digits0, ok0);
  const __m128i values1 = DigitValues(digits1, ok1);
  wrong |= _mm_movemask_epi8(_mm_and_si128(ok0, ok1)) ^ 0xFFFF;
  if (wrong != 0) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(PairUp(values0), PairUp(values1)));
  return true;
}

// Blocks of 48 characters from `in`, while they are canonical: the blocks
// decoded.
HEX_SSSE3_INLINE size_t Blocks(const uint8_t* in, size_t blocks, uint8_t* out) {
  size_t b = 0;
  for (; b < blocks && CanonicalBlock(Load(in + 48 * b), Load(in + 48 * b + 16), Load(in + 48 * b + 32), out + 16 * b);
       ++b) {
  }
  return b;
}

// The last 47 characters before `end` (15 groups and a pair) in three
// registers as a block, with the space the text's end lacks; the 48 bytes
// before `end` are read.
struct Registers {
  __m128i r[3];
};
HEX_SSSE3_INLINE Registers LastGroups(const uint8_t* end) {
  // Loaded one byte early, then moved down by one with a space shifted in.
  const __m128i r0 = Load(end - 48), r1 = Load(end - 32), r2 = Load(end - 16);
  return {{_mm_alignr_epi8(r1, r0, 1), _mm_alignr_epi8(r2, r1, 1), _mm_alignr_epi8(_mm_set1_epi8(' '), r2, 1)}};
}

HEX_SSSE3_INLINE bool LastBlock(const uint8_t* end, uint8_t* out) {
  const Registers last = LastGroups(end);
  return CanonicalBlock(last.r[0], last.r[1], last.r[2], out);
}

// The end of CanonicalRun, once `blocks` whole blocks are decoded: the text's
// last 47 characters as one more block, when every block before was canonical
// and the text ends in a pair.
HEX_SSSE3_INLINE size_t RunEnd(const uint8_t* in, size_t size, size_t blocks, uint8_t* out, size_t* used) {
  *used = 48 * blocks;
  if (blocks == size / 48 && blocks > 0 && size % 3 == 2 && LastBlock(in + size, out + (size - 47) / 3)) {
    *used = size;
    return (size + 1) / 3;
  }
  return 16 * blocks;
}

HEX_SSSE3 size_t CanonicalRunSsse3(const uint8_t* in, size_t size, uint8_t* out, size_t* used) {
  return RunEnd(in, size, Blocks(in, size / 48, out), out, used);
}

// Appends the 16 bytes of x without their blanks (the set bits of `blanks`)
// at digits + n; returns the new n. Writes up to 16 bytes past n.
HEX_SSSE3_INLINE size_t AppendWithoutBlanks(__m128i x, unsigned blanks, uint8_t* digits, size_t n) {
  const unsigned lower = blanks & 0xFF;
  const unsigned upper = blanks >> 8;
  // One shuffle packs each half to its start; the upper half then goes
  // right after what the lower one kept.
  __m128 lanes = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompact.lanes[0][lower])));
  lanes = _mm_loadh_pi(lanes, reinterpret_cast<const __m64*>(kCompact.lanes[1][upper]));
  const __m128 packed = _mm_castsi128_ps(_mm_shuffle_epi8(x, _mm_castps_si128(lanes)));
  _mm_storel_pi(reinterpret_cast<__m64*>(digits + n), packed);
  n += kCompact.count[lower];
  _mm_storeh_pi(reinterpret_cast<__m64*>(digits + n), packed);
  return n + kCompact.count[upper];
}

HEX_SSSE3_INLINE unsigned BlankMask(__m128i x) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(' '))));
}

// 0xFF in the lanes below 0x20 or of 0x80 and more (signed, below 0x20):
// those end a plain run (a CR, a lead byte) or are rare enough to leave to
// the byte-by-byte rule.
HEX_SSSE3_INLINE __m128i Stops(__m128i x) { return _mm_cmpgt_epi8(_mm_set1_epi8(0x20), x); }

// The bytes the cleaning rule removes from a block that begins where the rule
// holds nothing back, when the block alone decides them: every byte of 0x80
// or more is half of a full-width space A1 A1 between two bytes below 0x80,
// and every CR is followed by an LF and every LF follows a CR. Then the
// two-byte characters are exactly those spaces, nothing that one round of
// the rule removes brings a new pair together, and the removed bytes are the
// spaces, the full-width spaces and the CR LF pairs. The masks have bit i for
// byte i; `last` is the block's last byte. False where the block does not
// decide (a full-width space or a CR LF pair across its end among them): the
// rule takes those bytes one by one.
HEX_SSSE3_INLINE bool CleanedInBlock(uint32_t high, uint32_t a1, uint32_t cr, uint32_t lf, uint32_t last,
                                     uint32_t& removed) {
  const uint32_t starts = high & ~(high << 1);
  // Runs of high bytes of exactly two, all A1, none ending the block.
  const bool spaces_whole = (high & ~a1) == 0 && (high & last) == 0 && high == (starts | starts << 1);
  const bool pairs_whole = (cr & last) == 0 && cr << 1 == lf;
  removed |= high | cr | lf;
  return spaces_whole && pairs_whole;
}

HEX_SSSE3_INLINE uint32_t Equal(__m128i x, char c) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(c))));
}

// The bytes of a 16-byte block the rule removes (see CleanedInBlock); false
// where the block does not decide them.
HEX_SSSE3_INLINE bool RemovedBytes(__m128i x, unsigned& removed) {
  removed = BlankMask(x);
  if (_mm_movemask_epi8(Stops(x)) == 0) return true;
  uint32_t all = removed;
  const bool decided = CleanedInBlock(static_cast<uint32_t>(_mm_movemask_epi8(x)), Equal(x, '\xA1'), Equal(x, '\r'),
                                      Equal(x, '\n'), 1u << 15, all);
  removed = all;
  return decided;
}

HEX_SSSE3 const uint8_t* CompactRunSsse3(const uint8_t* p, const uint8_t* end, uint8_t* digits, size_t* count,
                                         size_t limit) {
  size_t n = *count;
  // Four blocks a turn while they are all plain, then one.
  while (end - p >= 64 && n <= limit) {
    const __m128i x0 = Load(p), x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(Stops(x0), Stops(x1)), _mm_or_si128(Stops(x2), Stops(x3)))) != 0) {
      break;
    }
    n = AppendWithoutBlanks(x0, BlankMask(x0), digits, n);
    n = AppendWithoutBlanks(x1, BlankMask(x1), digits, n);
    n = AppendWithoutBlanks(x2, BlankMask(x2), digits, n);
    n = AppendWithoutBlanks(x3, BlankMask(x3), digits, n);
    p += 64;
  }
  // Then a block at a time, the cleaning rule's full-width spaces and CR LF
  // pairs removed too wherever the block decides them.
  while (end - p >= 16 && n <= limit) {
    const __m128i x = Load(p);
    unsigned removed;
    if (!RemovedBytes(x, removed)) break;
    n = AppendWithoutBlanks(x, removed, digits, n);
    p += 16;
  }
  *count = n;
  return p;
}

HEX_SSSE3 size_t PairDigitsSsse3(const uint8_t* digits, size_t count, uint8_t* out) {
  size_t i = 0;
  for (; i + 16 <= count; i += 16, out += 8) {
    __m128i ok;
    const __m128i values = DigitValues(Load(digits + i), ok);
    const __m128i pairs = PairUp(_mm_and_si128(values, ok));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(pairs, pairs));
  }
  return i;
}

HEX_SSSE3 size_t EncodeBlocksSsse3(const uint8_t* data, size_t blocks, char* out) {
  const __m128i digits = Load(kUpperHexDigits);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  for (size_t b = 0; b < blocks; ++b, data += 16, out += 48) {
    const __m128i x = Load(data);
    const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(x, 4), nibble));
    const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(x, nibble));
    for (int r = 0; r < 3; ++r) {
      const __m128i chars = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(high, Load(kLanes.scatter[0][r])),
                                                      _mm_shuffle_epi8(low, Load(kLanes.scatter[1][r]))),
                                         Load(kLanes.scatter[2][r]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * r), chars);
    }
  }
  return blocks;
}

// ---- AVX2: the same work 32 bytes at a time; each 128-bit lane does what one
// SSSE3 register does, so the lane tables are used as they are.

HEX_AVX2_INLINE __m256i BothLanes(const void* p) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(p)));
}

HEX_AVX2_INLINE __m256i DigitValues(__m256i c, __m256i& ok) {
  const __m256i lower = _mm256_or_si256(c, _mm256_set1_epi8(0x20));
  const __m256i value =
      _mm256_min_epu8(_mm256_sub_epi8(c, _mm256_set1_epi8('0')), _mm256_sub_epi8(lower, _mm256_set1_epi8('a' - 10)));
  ok = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(BothLanes(kLowerHexDigits), value), lower);
  return value;
}

HEX_AVX2_INLINE __m256i PairUp(__m256i values) { return _mm256_maddubs_epi16(values, _mm256_set1_epi16(0x0110)); }

// The 16 bytes at p in the low lanes, those 48 further on in the high ones.
HEX_AVX2_INLINE __m256i TwoBlocks(const uint8_t* p) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(Load(p)), Load(p + 48), 1);
}

// Non-zero when the spaces of register i of two blocks are not all in place.
HEX_AVX2_INLINE uint32_t SpacesWrong(__m256i r, int i) {
  const auto in_place = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(r, _mm256_set1_epi8(' '))));
  return in_place ^ (static_cast<uint32_t>(kSpaceMask[i]) * 0x10001u);
}

// Two blocks of 16 canonical groups, one in the low lanes of the three
// registers and one in the high lanes: their 16 bytes each in the lanes of
// `bytes`, or false where either is not canonical.
HEX_AVX2_INLINE bool CanonicalPair(__m256i r0, __m256i r1, __m256i r2, __m256i& bytes) {
  uint32_t wrong = SpacesWrong(r0, 0) | SpacesWrong(r1, 1) | SpacesWrong(r2, 2);
  const __m256i digits0 = _mm256_or_si256(_mm256_shuffle_epi8(r0, BothLanes(kLanes.pick[0][0])),
                                          _mm256_shuffle_epi8(r1, BothLanes(kLanes.pick[0][1])));
  const __m256i digits1 = _mm256_or_si256(_mm256_shuffle_epi8(r1, BothLanes(kLanes.pick[1][0])),
                                          _mm256_shuffle_epi8(r2, BothLanes(kLanes.pick[1][1])));
  __m256i ok0, ok1;
  const __m256i values0 = DigitValues(digits0, ok0);
  const __m256i values1 = DigitValues(digits1, ok1);
  wrong |= ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(ok0, ok1)));
  bytes = _mm256_packus_epi16(PairUp(values0), PairUp(values1));
  return wrong == 0;
}

HEX_AVX2_INLINE __m256i Lanes(__m128i low, __m128i high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Two blocks of 48 characters a turn, block b in the low lanes and b + 1 in
// the high ones; a last whole block together with the text's last 47
// characters. The rest, and a pair that is not canonical, a block at a time,
// which finds the exact block.
HEX_AVX2 size_t CanonicalRunAvx2(const uint8_t* in, size_t size, uint8_t* out, size_t* used) {
  const size_t blocks = size / 48;
  size_t b = 0;
  for (; b + 2 <= blocks; b += 2) {
    const uint8_t* const at = in + 48 * b;
    __m256i bytes;
    if (!CanonicalPair(TwoBlocks(at), TwoBlocks(at + 16), TwoBlocks(at + 32), bytes)) break;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * b), bytes);
  }
  if (b + 1 == blocks && size % 3 == 2) {
    const uint8_t* const at = in + 48 * b;
    const Registers last = LastGroups(in + size);
    __m256i bytes;
    if (CanonicalPair(Lanes(Load(at), last.r[0]), Lanes(Load(at + 16), last.r[1]), Lanes(Load(at + 32), last.r[2]),
                      bytes)) {
      // The two may overlap, with the same bytes where they do.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * b), _mm256_castsi256_si128(bytes));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (size - 47) / 3), _mm256_extracti128_si256(bytes, 1));
      *used = size;
      return (size + 1) / 3;
    }
  }
  b += Blocks(in + 48 * b, blocks - b, out + 16 * b);
  return RunEnd(in, size, b, out, used);
}

// For every 16-bit mask of kept bytes, their lanes in order (then 0x80): one
// lookup compacts a register's half. 1 MB, filled when the first run of 64
// bytes or more is compacted, so that a process which never meets such text
// (the host's own is canonical) never touches it.
struct KeptLanes {
  alignas(64) uint8_t lanes[1 << 16][16];
};
static KeptLanes g_kept_lanes;

static const KeptLanes& KeptLaneTable() {
  static const bool filled = [] {
    for (unsigned kept = 0; kept < (1u << 16); ++kept) {
      uint8_t* lanes = g_kept_lanes.lanes[kept];
      int n = 0;
      for (int lane = 0; lane < 16; ++lane) {
        if (kept >> lane & 1) lanes[n++] = static_cast<uint8_t>(lane);
      }
      for (; n < 16; ++n) lanes[n] = 0x80;
    }
    return true;
  }();
  (void)filled;
  return g_kept_lanes;
}

// Appends the bytes of x whose bits are set in `kept` at d; returns the new
// end. One shuffle packs each 128-bit lane to its start, the upper one then
// goes right after what the lower one kept. Writes up to 32 bytes past d.
HEX_AVX2_INLINE uint8_t* AppendKept(const KeptLanes& table, __m256i x, uint32_t kept, uint8_t* d) {
  const unsigned lower = kept & 0xFFFF;
  const unsigned upper = kept >> 16;
  const __m256i lanes = _mm256_inserti128_si256(_mm256_castsi128_si256(Load(table.lanes[lower])),
                                                Load(table.lanes[upper]), 1);
  const __m256i packed = _mm256_shuffle_epi8(x, lanes);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(packed));
  d += _mm_popcnt_u32(lower);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_extracti128_si256(packed, 1));
  return d + _mm_popcnt_u32(upper);
}

HEX_AVX2_INLINE uint32_t Equal(__m256i x, char c) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(c))));
}

// The bytes of a 32-byte block the rule removes: its blanks when it holds no
// byte below 0x20 or of 0x80 and more, else as CleanedInBlock decides; false
// where the block does not decide them.
HEX_AVX2_INLINE bool RemovedBytes(__m256i x, uint32_t& removed) {
  removed = Equal(x, ' ');
  if (_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(0x20), x)) == 0) return true;
  return CleanedInBlock(static_cast<uint32_t>(_mm256_movemask_epi8(x)), Equal(x, '\xA1'), Equal(x, '\r'),
                        Equal(x, '\n'), 1u << 31, removed);
}

// 32-byte blocks, then CompactRunSsse3's 16-byte ones.
HEX_AVX2 const uint8_t* CompactRunAvx2(const uint8_t* p, const uint8_t* end, uint8_t* digits, size_t* count,
                                       size_t limit) {
  uint8_t* d = digits + *count;
  uint8_t* const full = digits + limit;
  if (end - p < 64 || d > full) {
    return CompactRunSsse3(p, end, digits, count, limit);
  }
  const KeptLanes& table = KeptLaneTable();
  const __m256i blank = _mm256_set1_epi8(' ');
  // Two blocks a turn while 64 bytes are left and d is within limit: both
  // differences below zero, tested at once.
  const uint8_t* const last = end - 63;
  uint8_t* const over = full + 1;
  do {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    // The usual case: no byte below a blank as a signed byte (below 0x20 or
    // of 0x80 and more), so every byte above it (0x21 to 0x7F) is kept.
    if (_mm256_movemask_epi8(_mm256_cmpgt_epi8(blank, _mm256_min_epi8(x, y))) == 0) {
      d = AppendKept(table, x, static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(x, blank))), d);
      d = AppendKept(table, y, static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(y, blank))), d);
    } else {
      // Else the cleaning rule's full-width spaces and CR LF pairs are
      // removed too wherever a block decides them.
      uint32_t removed;
      if (!RemovedBytes(x, removed)) break;
      d = AppendKept(table, x, ~removed, d);
      if (!RemovedBytes(y, removed)) {
        p += 32;
        break;
      }
      d = AppendKept(table, y, ~removed, d);
    }
    p += 64;
  } while (((p - last) & (d - over)) < 0);
  *count = static_cast<size_t>(d - digits);
  return CompactRunSsse3(p, end, digits, count, limit);
}

HEX_AVX2 size_t PairDigitsAvx2(const uint8_t* digits, size_t count, uint8_t* out) {
  size_t i = 0;
  const __m256i weights = _mm256_set1_epi16(0x0110);
  for (; i + 64 <= count; i += 64, out += 32) {
    __m256i ok0, ok1;
    const __m256i values0 = DigitValues(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(digits + i)), ok0);
    const __m256i values1 = DigitValues(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(digits + i + 32)), ok1);
    const __m256i pairs0 = _mm256_maddubs_epi16(_mm256_and_si256(values0, ok0), weights);
    const __m256i pairs1 = _mm256_maddubs_epi16(_mm256_and_si256(values1, ok1), weights);
    // packus packs lane by lane: quarters 0, 2 of the result are the first 32
    // digits, 1, 3 the next.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(pairs0, pairs1), 0xD8));
  }
  for (; i + 32 <= count; i += 32, out += 16) {
    __m256i ok;
    const __m256i values = DigitValues(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(digits + i)), ok);
    const __m256i pairs = PairUp(_mm256_and_si256(values, ok));
    // Each lane packs its 8 bytes twice; the low quarter of each lane is kept.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(pairs, pairs), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
  }
  return i + PairDigitsSsse3(digits + i, count - i, out);
}

}  // namespace hex_x86

#else

namespace hex_x86 {

size_t CanonicalRunSsse3(const uint8_t*, size_t, uint8_t*, size_t* used) {
  *used = 0;
  return 0;
}
size_t CanonicalRunAvx2(const uint8_t*, size_t, uint8_t*, size_t* used) {
  *used = 0;
  return 0;
}
const uint8_t* CompactRunSsse3(const uint8_t* p, const uint8_t*, uint8_t*, size_t*, size_t) { return p; }
const uint8_t* CompactRunAvx2(const uint8_t* p, const uint8_t*, uint8_t*, size_t*, size_t) { return p; }
size_t PairDigitsSsse3(const uint8_t*, size_t, uint8_t*) { return 0; }
size_t PairDigitsAvx2(const uint8_t*, size_t, uint8_t*) { return 0; }
size_t EncodeBlocksSsse3(const uint8_t*, size_t, char*) { return 0; }

}  // namespace hex_x86

#endif
