// The hex codec's portable code: the cleaning rule, the decoder and encoder
// one group or byte at a time, and the choice of path. The x86 vector kernels
// it calls for the SSSE3 and AVX2 paths are in hex_text_x86.cpp.
#include "bridge/hex_text.h"

#include <array>
#include <cstring>

#include "base/gbk_text.h"
#include "base/hex_digits.h"
#include "base/processor_features.h"
#include "bridge/hex_text_paths.h"
#include "bridge/hex_text_x86.h"

namespace {

// The vector instructions a decoder instance may use.
enum class Simd { kNone, kSsse3, kAvx2 };

// The value of every byte as a hex digit; kNotDigit for anything else, whose
// low four bits (0) are what a non-digit counts as once the text is cleaned.
constexpr uint8_t kNotDigit = 0x80;
constexpr std::array<uint8_t, 256> MakeDigitValues() {
  std::array<uint8_t, 256> table{};
  for (uint8_t& v : table) v = kNotDigit;
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<uint8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<uint8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<uint8_t>(c - 'a' + 10);
  return table;
}
constexpr std::array<uint8_t, 256> kDigitValue = MakeDigitValues();

uint8_t NibbleOf(uint8_t c) { return kDigitValue[c] & 0x0F; }

// "XY " of every byte, four bytes to a slot, so that one store writes a group
// (its fourth byte is overwritten by the next group).
struct Group {
  char c[4];
};
constexpr std::array<Group, 256> MakeGroups() {
  std::array<Group, 256> table{};
  for (int b = 0; b < 256; ++b) {
    table[b] = Group{{UpperHexDigit(static_cast<uint8_t>(b >> 4)), UpperHexDigit(static_cast<uint8_t>(b)), ' ', 0}};
  }
  return table;
}
constexpr std::array<Group, 256> kGroups = MakeGroups();

// ---- the canonical form: "XY " groups, then "XY" at the very end -----------

// Decodes whole groups from the start of the text and, when the text ends with
// "XY" right after them, that last pair too. Stops at the first group that is
// not two hex digits (either case) and a space. Returns the bytes written and
// the characters used.
size_t CanonicalScalar(const uint8_t* in, size_t size, uint8_t* out, size_t* used) {
  const size_t groups = size / 3;
  size_t k = 0;
  for (; k < groups; ++k) {
    const uint8_t high = kDigitValue[in[3 * k]];
    const uint8_t low = kDigitValue[in[3 * k + 1]];
    if (((high | low) & kNotDigit) != 0 || in[3 * k + 2] != ' ') break;
    out[k] = static_cast<uint8_t>(high << 4 | low);
  }
  *used = 3 * k;
  if (k == groups && size - 3 * k == 2) {
    const uint8_t high = kDigitValue[in[3 * k]];
    const uint8_t low = kDigitValue[in[3 * k + 1]];
    if (((high | low) & kNotDigit) == 0) {
      out[k++] = static_cast<uint8_t>(high << 4 | low);
      *used += 2;
    }
  }
  return k;
}

// ---- any other text ----------------------------------------------------------

// The cleaned text, paired into bytes as it comes.
template <Simd kSimd>
struct Pairer {
  // With AVX2 the compaction runs 64 bytes a turn until the buffer is full:
  // a larger one returns less often.
  static constexpr size_t kChunk = kSimd == Simd::kAvx2 ? 4096 : 512;
  explicit Pairer(uint8_t* out_) : out(out_) {}

  void Put(uint8_t c) {
    digits[count++] = c;
    if (count == kChunk) Flush();
  }
  // Writes every whole pair; an odd character left over waits for its partner.
  void Flush() {
    size_t i = 0;
    if constexpr (kSimd == Simd::kAvx2) i = hex_x86::PairDigitsAvx2(digits, count, out);
    if constexpr (kSimd == Simd::kSsse3) i = hex_x86::PairDigitsSsse3(digits, count, out);
    out += i / 2;
    uint8_t* to = out;  // a local: byte stores could alias the fields
    for (; i + 1 < count; i += 2) *to++ = static_cast<uint8_t>(NibbleOf(digits[i]) << 4 | NibbleOf(digits[i + 1]));
    out = to;
    if (i < count) digits[0] = digits[i];
    count = count - i;
  }
  // In the middle of a run with AVX2: writes the pairs the vector code takes
  // and keeps the few characters after them (fewer than 16) for later.
  void FlushBlocks() {
    const size_t i = hex_x86::PairDigitsAvx2(digits, count, out);
    out += i / 2;
    count -= i;
    std::memmove(digits, digits + i, count);
  }
  // Whether the cleaned text so far has an even length.
  bool Even() const { return count % 2 == 0; }

  uint8_t* out;
  size_t count = 0;
  alignas(64) uint8_t digits[kChunk + 32];  // room for the vector stores past kChunk - 64
};

// The cleaning rule one byte at a time. Each round is two stages, each holding
// at most one byte back: spaces (a byte of 0x80 or more waits for the byte
// after it, and the pair is kept unless it is A1 A1), then CR LF pairs (a CR
// waits for what follows). The second round reads what the first one leaves.
struct Cleaner {
  struct Round {
    int lead = -1;
    bool cr = false;
  };
  Round round[2];

  bool Idle() const { return round[0].lead < 0 && round[1].lead < 0 && !round[0].cr && !round[1].cr; }

  template <typename Out>
  void Push(uint8_t c, Out& out) {
    Spaces<0>(c, out);
  }
  template <typename Out>
  void Finish(Out& out) {
    Flush<0>(out);
    Flush<1>(out);
  }

 private:
  template <int R, typename Out>
  void Spaces(uint8_t c, Out& out) {
    Round& r = round[R];
    if (r.lead >= 0) {
      const auto lead = static_cast<uint8_t>(r.lead);
      r.lead = -1;
      if (lead == 0xA1 && c == 0xA1) return;
      Pairs<R>(lead, out);
      Pairs<R>(c, out);
    } else if (IsGbkLeadByte(c, kHexCleaningRule)) {
      r.lead = c;
    } else if (c != ' ') {
      Pairs<R>(c, out);
    }
  }
  template <int R, typename Out>
  void Pairs(uint8_t c, Out& out) {
    Round& r = round[R];
    if (r.cr) {
      if (c == '\n') {
        r.cr = false;
        return;
      }
      Next<R>('\r', out);
      if (c == '\r') return;  // the new CR waits in its place
      r.cr = false;
    } else if (c == '\r') {
      r.cr = true;
      return;
    }
    Next<R>(c, out);
  }
  template <int R, typename Out>
  void Next(uint8_t c, Out& out) {
    if constexpr (R == 0) {
      Spaces<1>(c, out);
    } else {
      out.Put(c);
    }
  }
  // The end of the text: a waiting lead byte stands alone, a waiting CR too.
  template <int R, typename Out>
  void Flush(Out& out) {
    Round& r = round[R];
    if (r.lead >= 0) {
      const auto lead = static_cast<uint8_t>(r.lead);
      r.lead = -1;
      Pairs<R>(lead, out);
    }
    if (r.cr) {
      r.cr = false;
      Next<R>('\r', out);
    }
  }
};

// With nothing held back, a run without CR and without bytes of 0x80 or more
// is cleaned by dropping its spaces alone. Returns where the run ends: at a
// byte below 0x20 or of 0x80 and more, or at `end`.
template <Simd kSimd>
const uint8_t* PlainRunScalar(const uint8_t* p, const uint8_t* end, Pairer<kSimd>& pairer) {
  // Locals: a byte store could otherwise alias the pairer's own fields.
  uint8_t* const digits = pairer.digits;
  size_t n = pairer.count;
  for (; p < end; ++p) {
    const uint8_t c = *p;
    if (c < 0x20 || IsGbkLeadByte(c, kHexCleaningRule)) break;  // as the vector kernels stop: the rule takes them one by one
    digits[n] = c;
    n += c != ' ';  // no branch on the blanks, which come at random
    if (n == Pairer<kSimd>::kChunk) {
      pairer.count = n;
      pairer.Flush();
      n = pairer.count;
    }
  }
  pairer.count = n;
  return p;
}

// Without vectors, canonical groups are taken one by one only after 16 of
// them: where stops come close together it would not pay for itself.
constexpr size_t kScalarFirst = 16;

template <Simd kSimd>
const uint8_t* PlainRun(const uint8_t* p, const uint8_t* end, Pairer<kSimd>& pairer) {
  if constexpr (kSimd != Simd::kNone) {
    constexpr size_t kLimit = Pairer<kSimd>::kChunk - 64;
    for (;;) {
      p = kSimd == Simd::kAvx2 ? hex_x86::CompactRunAvx2(p, end, pairer.digits, &pairer.count, kLimit)
                               : hex_x86::CompactRunSsse3(p, end, pairer.digits, &pairer.count, kLimit);
      if (pairer.count <= kLimit) break;
      if constexpr (kSimd == Simd::kAvx2) {
        pairer.FlushBlocks();
      } else {
        pairer.Flush();
      }
    }
  }
  return PlainRunScalar(p, end, pairer);
}

template <Simd kSimd>
size_t CanonicalRun(const uint8_t* in, size_t size, uint8_t* out, size_t* used) {
  if constexpr (kSimd == Simd::kAvx2) return hex_x86::CanonicalRunAvx2(in, size, out, used);
  return hex_x86::CanonicalRunSsse3(in, size, out, used);
}

// Text that opens with a canonical block (the host's own, short or long) is
// taken by blocks from its first byte, and its last 15 groups and pair as
// one block more (CanonicalRun); a text of exactly those 47 characters by a
// copy with the space its end lacks. Returns false, having done nothing,
// where the first block is not canonical.
template <Simd kSimd>
[[gnu::always_inline]] inline bool CanonicalFromTheStart(const uint8_t* in, size_t size, uint8_t* out, size_t* done,
                                                         size_t* used) {
  *done = CanonicalRun<kSimd>(in, size, out, used);
  if (*used == size) return true;
  if (*used == 0 && size != 47) return false;
  if (size == 47) {
    uint8_t last[48];
    std::memcpy(last, in, 47);
    last[47] = ' ';
    size_t whole = 0;
    if (CanonicalRun<kSimd>(last, 48, out, &whole) == 16) {
      *done = 16;
      *used = 47;
      return true;
    }
  }
  size_t rest = 0;
  *done += CanonicalScalar(in + *used, size - *used, out + *done, &rest);
  *used += rest;
  return true;
}

template <Simd kSimd>
[[gnu::always_inline]] inline size_t Canonical(const uint8_t* in, size_t size, uint8_t* out, size_t* used) {
  if constexpr (kSimd != Simd::kNone) {
    // Elsewhere the vector compaction takes the text (PlainRun).
    size_t whole = 0;
    if (CanonicalFromTheStart<kSimd>(in, size, out, &whole, used)) return whole;
    *used = 0;
    return 0;
  }
  size_t done = CanonicalScalar(in, size < 3 * kScalarFirst ? size : 3 * kScalarFirst, out, used);
  if (done < kScalarFirst) return done;
  size_t rest = 0;
  done += CanonicalScalar(in + *used, size - *used, out + done, &rest);
  *used += rest;
  return done;
}

// The whole decoder. Canonical groups are taken whole from the start (the
// host's text needs nothing else) and again wherever nothing is held back
// and the cleaned text so far is even; from there runs without CR and high
// bytes only lose their spaces; everything else goes through the cleaning
// rule byte by byte.
template <Simd kSimd>
size_t Decode(std::string_view text, uint8_t* out) {
  if (text.size() < 2) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = p + text.size();
  size_t used = 0;
  const size_t whole = Canonical<kSimd>(p, text.size(), out, &used);
  if (used == text.size()) return whole;
  Pairer<kSimd> pairer(out + whole);
  Cleaner cleaner;
  p = PlainRun<kSimd>(p + used, end, pairer);
  while (p < end) {
    cleaner.Push(*p++, pairer);
    // The fast runs start only at a byte below 0x80 or a full-width space's
    // lead: text of other high bytes would try, and fail, every two bytes.
    if (p < end && cleaner.Idle() && (*p < 0x80 || *p == 0xA1)) {
      if (pairer.Even()) {
        pairer.Flush();
        pairer.out += Canonical<kSimd>(p, static_cast<size_t>(end - p), pairer.out, &used);
        p += used;
      }
      p = PlainRun<kSimd>(p, end, pairer);
    }
  }
  cleaner.Finish(pairer);
  pairer.Flush();
  return pairer.Even() ? static_cast<size_t>(pairer.out - out) : 0;
}

// The widest path the usable processor features allow, asked at each call.
Simd BestSimd() {
  const ProcessorFeatures& usable = UsableFeatures();
  if (!usable.ssse3) return Simd::kNone;
  return usable.avx2 && usable.popcnt ? Simd::kAvx2 : Simd::kSsse3;
}

}  // namespace

namespace hex_paths {

// What the processor has (elsewhere than x86 it reports neither feature, and
// the kernels do nothing).
bool HaveSsse3() { return ThisProcessor().ssse3; }

bool HaveAvx2() { return ThisProcessor().avx2 && ThisProcessor().popcnt && ThisProcessor().ssse3; }

size_t DecodeScalar(std::string_view text, uint8_t* out) { return Decode<Simd::kNone>(text, out); }
size_t DecodeSsse3(std::string_view text, uint8_t* out) { return Decode<Simd::kSsse3>(text, out); }
size_t DecodeAvx2(std::string_view text, uint8_t* out) { return Decode<Simd::kAvx2>(text, out); }

void EncodeScalar(const uint8_t* data, size_t size, char* out) {
  if (size == 0) return;
  for (size_t i = 0; i + 1 < size; ++i) std::memcpy(out + 3 * i, kGroups[data[i]].c, 4);
  const uint8_t last = data[size - 1];
  out[3 * (size - 1)] = UpperHexDigit(last >> 4);
  out[3 * (size - 1) + 1] = UpperHexDigit(last);
}

void EncodeSsse3(const uint8_t* data, size_t size, char* out) {
  const size_t done = size > 0 ? 16 * hex_x86::EncodeBlocksSsse3(data, (size - 1) / 16, out) : 0;
  EncodeScalar(data + done, size - done, out + 3 * done);
}

}  // namespace hex_paths

void BytesToHexText(const uint8_t* data, size_t size, char* out) {
  if (BestSimd() != Simd::kNone) {
    hex_paths::EncodeSsse3(data, size, out);
  } else {
    hex_paths::EncodeScalar(data, size, out);
  }
}

void BytesToHexText(const uint8_t* data, size_t size, GbkText& out) {
  out.resize(HexTextLength(size));
  if (size > 0) BytesToHexText(data, size, out.data());
}

GbkText BytesToHexText(const uint8_t* data, size_t size) {
  GbkText out;
  BytesToHexText(data, size, out);
  return out;
}

size_t HexTextToBytes(std::string_view text, uint8_t* out) {
  switch (BestSimd()) {
    case Simd::kAvx2: return hex_paths::DecodeAvx2(text, out);
    case Simd::kSsse3: return hex_paths::DecodeSsse3(text, out);
    case Simd::kNone: break;
  }
  return hex_paths::DecodeScalar(text, out);
}

void HexTextToBytes(std::string_view text, ByteBuffer& out) {
  out.resize(HexBytesBound(text.size()));
  out.resize(HexTextToBytes(text, out.data()));
}

ByteBuffer HexTextToBytes(std::string_view text) {
  ByteBuffer out;
  HexTextToBytes(text, out);
  return out;
}

HexTextOf::HexTextOf(const uint8_t* data, size_t size) : size_(HexTextLength(size)) {
  char* out = inline_;
  if (size_ >= kInline) {
    long_.resize(size_);
    out = long_.data();
  }
  BytesToHexText(data, size, out);
  out[size_] = '\0';
  text_ = out;
}
