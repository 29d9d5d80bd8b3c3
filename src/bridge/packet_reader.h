// PacketReader: reads the values of a packet (see packet_writer.h for the
// forms) with a cursor, and the varint and field forms of the Protocol Buffers
// wire format.
//
// Reads never fail loudly. A read first asks Has for the bytes it needs; when
// they are not there it returns 0, an empty buffer or the empty text and
// leaves the cursor where it was. A composed read (a count, then bytes) keeps
// what it consumed: a count larger than what remains gives empty bytes and
// the cursor stands just after the count. Texts end at their first zero byte.
//
// Varints: base-128, least significant group first, top bit set on every byte
// but the last. The scan takes bytes up to and including the first one below
// 0x80, bounded only by the bytes that remain (a varint cut off by the end of
// the packet takes every one of them); groups that would be shifted by 64 bits
// or more add nothing to the value. So a read always consumes what it
// scanned, and a loop of reads and skips always moves on.
//
// Lengths read as varints (the field lengths of ReadBytesVarintLen,
// ViewBytesVarintLen, SkipField type 2, ReadFieldBytes and ViewFieldBytes)
// count in all 64 bits: a length beyond the bytes that remain is a short
// read (or, for the unchecked moves, a move past the end), never a shorter
// length cut to 32 bits.
//
// SkipField (wire types 1, 2, 5), ViewBytesVarintLen and ViewFieldBytes move
// the cursor without a bounds check, so it may end up past the end; it is
// held in 64 bits and never wraps back into the buffer, and every later read
// is then short. A view whose bytes are not all inside the packet hands out
// no address (null, length 0), so nothing outside the buffer is offered.
//
// The bytes come either copied into a block of the reader's own (Load, and
// LoadHex straight from hex text) or borrowed from the caller (Attach,
// AttachBytes); a borrowed buffer must stay valid and unchanged while it is
// read and is never freed by the reader. A copy of up to kInlineBytes bytes
// stays inside the reader object; larger ones come from the process heap.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/bytes.h"

class PacketReader {
 public:
  PacketReader() = default;
  ~PacketReader() { Release(); }
  PacketReader(const PacketReader&) = delete;
  PacketReader& operator=(const PacketReader&) = delete;

  // Frees an owned copy and empties the reader; true when a copy was freed.
  // A borrowed buffer is left exactly as it is.
  bool Release();
  void AttachBytes(const ByteBuffer& bytes);
  void Attach(const uint8_t* address, int32_t length);
  // Reads from a private copy of bytes; false (and an empty reader) when no
  // block could be had.
  bool Load(const ByteBuffer& bytes);
  // Reads the bytes of hex text (hex_text.h), decoded straight into the
  // reader's own block; false (and an empty reader) when no block could be
  // had.
  bool LoadHex(std::string_view hex);
  bool Has(int64_t count) const;
  uint8_t ReadU8();
  int16_t ReadI16();
  uint32_t ReadU16();
  int32_t ReadI32();
  int64_t ReadU32();  // zero-extended
  int64_t ReadI64();
  ByteBuffer ReadBytes(int64_t count);
  // The next count bytes as text (up to a zero byte among them); the empty
  // text and the cursor unchanged when they are not all there.
  GbkText ReadText(int64_t count);
  uint8_t PeekU8() const;
  ByteBuffer PeekBytes(int64_t count) const;
  ByteBuffer ReadBytesLen16();
  GbkText ReadTextLen16();
  ByteBuffer ReadBytesLen32Incl();
  GbkText ReadTextLen32Incl();
  ByteBuffer ReadVarintBytes();
  void SkipVarint();
  uint64_t ReadVarint();
  ByteBuffer ReadBytesVarintLen();
  void ViewBytesVarintLen(const uint8_t*& address, int32_t& length);
  void SkipField(uint32_t wire_type);
  void Skip(int64_t count);  // only when the bytes are there
  uint64_t ReadFieldVarint();
  uint32_t ReadFixed32();  // little-endian
  uint64_t ReadFixed64();  // little-endian
  uint32_t ReadFieldFixed32();
  uint64_t ReadFieldFixed64();
  ByteBuffer ReadFieldBytes();
  void ViewFieldBytes(const uint8_t*& address, int32_t& length);
  int64_t Remaining() const { return int64_t{length_} - position_; }  // negative past the end
  int64_t Position() const { return position_; }
  // Every byte from the cursor to the end; the cursor does not move.
  ByteBuffer ReadRest() const;
  const uint8_t* CurrentAddress() const;
  // A copy of count bytes at address; uses nothing of the reader.
  static ByteBuffer MakeBytes(const uint8_t* address, int64_t count);

  // The composed kinds of the host's packets.
  // text32: an i32 count, then that many bytes; a count of 0 reads nothing
  // more, a count that is negative or larger than what remains gives the
  // empty text with the cursor after the count.
  GbkText ReadText32();
  ByteBuffer ReadBytes32();  // as ReadText32, keeping the bytes
  GbkText ReadTextTail() const;  // the rest of the packet, cursor unchanged
  // i64list: an i32 count, then that many i64, trusted as BoundedCount says
  // (so a count one past the data gives a last value of 0, and a count the
  // data cannot back allocates nothing beyond it).
  std::vector<int64_t> ReadI64List();
  // A count of entries just read from the packet, trusted only as far as the
  // bytes after it go: a negative count is 0, and at most R / smallest + 1
  // entries are taken, R being the bytes that remain and smallest the fewest
  // bytes one entry can take.
  int32_t BoundedCount(int32_t count, int32_t smallest) const;

  static constexpr int32_t kInlineBytes = 512;

 private:
  // Bytes one varint at the cursor takes; 0 when nothing is left.
  int64_t VarintSpan() const;
  uint64_t ReadBigEndian(int width);
  uint64_t ReadLittleEndian(int width);
  void MoveUnchecked(uint64_t count);
  // An owned block of size bytes (inside the reader when it fits), or null.
  uint8_t* TakeBlock(size_t size);

  const uint8_t* buffer_ = nullptr;
  int64_t position_ = 0;  // 64 bits: unchecked moves must never wrap
  int32_t length_ = 0;
  uint32_t borrowed_ = 0;
  uint8_t inline_[kInlineBytes];  // the owned copy when it is small
};

// A packet's bytes taken as text: up to the first zero byte, if any.
GbkText PacketText(const ByteBuffer& bytes);
