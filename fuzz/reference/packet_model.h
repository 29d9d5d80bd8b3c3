// A packet cursor as the packet reader documents it, to check the reader
// (and everything that reads packets) against.
//
// Fixed-width reads need all their bytes and otherwise give 0 without moving;
// big-endian except the little-endian fixed32/fixed64. A varint takes bytes up
// to and including the first below 0x80, however many; a varint cut off by the
// end of the packet takes what remains, one longer than 10 bytes is nothing.
// Unchecked moves (views, skipped fields) may carry the cursor past the end,
// where every read is short. Texts end at their first zero byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/bytes.h"

namespace reference {

inline GbkText TextOf(const ByteBuffer& bytes) {
  GbkText text;
  for (uint8_t b : bytes) {
    if (b == 0) break;
    text += static_cast<char>(b);
  }
  return text;
}

class Cursor {
 public:
  explicit Cursor(ByteBuffer bytes) : bytes_(std::move(bytes)) {}

  int64_t position() const { return position_; }
  int64_t length() const { return static_cast<int64_t>(bytes_.size()); }
  int64_t remaining() const { return length() - position_; }

  bool Has(int64_t count) const {
    return count >= 0 && position_ >= 0 && position_ <= length() && count <= length() - position_;
  }

  // Big-endian (or little-endian) unsigned value of width bytes; 0 and no
  // move when short.
  uint64_t Unsigned(int width, bool little_endian = false) {
    if (!Has(width)) return 0;
    uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
      const uint64_t byte = bytes_[static_cast<size_t>(position_ + i)];
      value |= byte << (8 * (little_endian ? i : width - 1 - i));
    }
    position_ += width;
    return value;
  }
  int64_t Signed(int width) {
    const uint64_t u = Unsigned(width);
    const int shift = 64 - 8 * width;
    return static_cast<int64_t>(u << shift) >> shift;
  }

  ByteBuffer Peek(int64_t count) const {
    if (count <= 0 || !Has(count)) return {};
    const auto from = bytes_.begin() + position_;
    return ByteBuffer(from, from + count);
  }
  ByteBuffer Take(int64_t count) {
    ByteBuffer out = Peek(count);
    position_ += static_cast<int64_t>(out.size());
    return out;
  }
  ByteBuffer Rest() const {
    if (position_ >= length()) return {};
    return ByteBuffer(bytes_.begin() + position_, bytes_.end());
  }

  // A varint runs to its first byte below 0x80, however far, or to the end of
  // the data; groups from the tenth on would shift by 70 bits or more and add
  // nothing.
  int64_t VarintSpan() const {
    if (remaining() <= 0 || position_ < 0) return 0;
    for (int64_t i = 0; i < remaining(); ++i) {
      if (bytes_[static_cast<size_t>(position_ + i)] < 0x80) return i + 1;
    }
    return remaining();
  }
  uint64_t Varint() {
    const ByteBuffer raw = Take(VarintSpan());
    uint64_t value = 0;
    for (size_t k = 0; k < raw.size() && k < 10; ++k) value += static_cast<uint64_t>(raw[k] & 0x7F) << (7 * k);
    return value;
  }
  // A length read as a varint counts in all 64 bits; beyond what an int64_t
  // holds it is as far as can be.
  static int64_t LengthOf(uint64_t length) {
    const auto far = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return static_cast<int64_t>(length > far ? far : length);
  }

  void MoveUnchecked(uint64_t count) {
    const uint64_t far = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    const uint64_t from = static_cast<uint64_t>(position_);
    position_ = static_cast<int64_t>(count > far - from ? far : from + count);
  }
  // A view of count bytes: its offset in the packet, or -1 when they are not
  // all there; the cursor moves past them unchecked either way.
  int64_t View(uint64_t count) {
    const int64_t offset = Has(LengthOf(count)) ? position_ : -1;
    MoveUnchecked(count);
    return offset;
  }

  // text32 and bytes32: an i32 count; 0 reads nothing more, anything else
  // takes that many bytes when they are there (the count stays consumed).
  ByteBuffer Bytes32() {
    const int64_t count = Signed(4);
    return count == 0 ? ByteBuffer() : Take(count);
  }
  GbkText Text32() { return TextOf(Bytes32()); }

 private:
  ByteBuffer bytes_;
  int64_t position_ = 0;
};

}  // namespace reference
