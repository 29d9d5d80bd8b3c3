// PacketCursor: the reads of a packet's fixed-size kinds and of text32, as
// PacketReader (packet_reader.h) makes them, inline, over bytes the caller
// holds unchanged while it reads: the event decoders' one pass over a push's
// fields.
//
// The same rules: values are big-endian; a read whose bytes are not all
// there gives 0 and moves nothing; a text32 whose count is 0, negative or
// larger than what remains gives the empty text with the cursor after the
// count; a text ends at its first zero byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/bytes.h"
#include "base/text_length.h"

static_assert(std::endian::native == std::endian::little);

class PacketCursor {
 public:
  // `bytes` may be null when `count` is 0.
  PacketCursor(const uint8_t* bytes, size_t count) : at_(bytes), end_(bytes + count) {}

  int16_t ReadI16() { return static_cast<int16_t>(__builtin_bswap16(Read<uint16_t>())); }
  int32_t ReadI32() { return static_cast<int32_t>(__builtin_bswap32(Read<uint32_t>())); }
  int64_t ReadI64() { return static_cast<int64_t>(__builtin_bswap64(Read<uint64_t>())); }
  // Into a text the caller keeps, in the block it has (AssignTextWithin).
  void ReadText32(GbkText& into) {
    const int32_t count = ReadI32();
    if (count <= 0 || static_cast<size_t>(count) > Remaining()) {
      into.clear();
      return;
    }
    AssignTextWithin(into, at_, static_cast<size_t>(count));
    at_ += count;
  }
  size_t Remaining() const { return static_cast<size_t>(end_ - at_); }

 private:
  // The next value's bytes as they lie (0 when they are not all there).
  template <typename Unsigned>
  Unsigned Read() {
    Unsigned v = 0;
    if (Remaining() < sizeof v) return 0;
    std::memcpy(&v, at_, sizeof v);
    at_ += sizeof v;
    return v;
  }

  const uint8_t* at_;
  const uint8_t* end_;
};
