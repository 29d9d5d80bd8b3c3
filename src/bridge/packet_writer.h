// PacketWriter: appends big-endian values to a growing byte block, the form of
// every argument packet sent to the host.
//
// A packet is a flat run of values with no header and no tags:
//   u8 / bool8      1 byte
//   u16             2 bytes          i32, u32 (low 32 bits)   4 bytes
//   i64             8 bytes
//   bytes16         u16 count n, then n bytes
//   bytes32incl     i32 n + 4 (the count counts itself), then n bytes
//   text32/bytes32  i32 count n, then n bytes (no terminator)
//   textTail        the bytes alone; only ever the last item
//   memref          i32 address of the caller's first byte, i32 count
//   i64list         i32 count n, then n i64
// All integers are big-endian two's complement.
//
// Reset starts in a 2048-byte block inside the writer object, so the usual
// packet costs no heap block at all; an append that does not fit moves the
// packet to a process-heap block twice the size then needed, so one reset
// writer starts at 2048 and one byte appended at 2048 makes 4098. Allocate
// takes a zero-filled process-heap block of the size asked for. A writer that
// has no block yet takes one on its first append as Reset does. An append
// that cannot be made to fit (allocation failure, or a size beyond the 32-bit
// range) writes nothing, so a packet never holds half a value. A block handed
// in with Attach is never freed by the writer.
#pragma once

#include <cstdint>
#include <vector>

#include "base/bytes.h"

class PacketWriter {
 public:
  PacketWriter() = default;
  ~PacketWriter();  // frees an owned block
  PacketWriter(const PacketWriter&) = delete;
  PacketWriter& operator=(const PacketWriter&) = delete;

  // Writes into outside memory from its start; the writer never frees it.
  void Attach(uint8_t* address, int32_t capacity);
  // Starts a new packet: takes the 2048-byte inline block if there is no
  // block, otherwise rewinds (the old bytes stay and are overwritten).
  void Reset();
  // Frees an owned block; the writer is left empty in every case.
  void FreeBuffer();
  // Replaces the block with a fresh zero-filled one of size bytes (none for
  // size < 1 or when the heap refuses).
  void Allocate(int32_t size);
  // Grows the block so that count more bytes fit; false when they cannot.
  bool EnsureRoom(int64_t count);
  void WriteU8(uint32_t value);  // low 8 bits
  void WriteU16(uint16_t value);
  void WriteU16Ref(const uint16_t& value);
  void WriteI32(int32_t value);
  void WriteU32(uint64_t value);  // low 32 bits
  void WriteI64(int64_t value);
  void WriteBytes(const ByteBuffer& bytes);
  // Decodes hex text and appends the bytes; the empty text appends nothing.
  void WriteHex(const GbkText& hex);
  // bytes16; a buffer longer than 65535 bytes cannot be counted and appends
  // nothing.
  void WriteBytesLen16(const ByteBuffer& bytes);
  // bytes32incl; the empty buffer gives 00 00 00 04.
  void WriteBytesLen32Incl(const ByteBuffer& bytes);
  int32_t Length() const { return position_; }
  // A copy of the packet so far; the writer is unchanged.
  ByteBuffer GetPacket() const;
  uint32_t Address() const;
  // The packet so far in place: Length() bytes, valid until the next append
  // or reset.
  const uint8_t* Data() const { return buffer_; }

  // The composed kinds of the host's packets.
  void WriteText32(const GbkText& text);
  void WriteBytes32(const ByteBuffer& bytes);
  void WriteTextTail(const GbkText& text);
  // The caller keeps bytes alive and unchanged until the host call returns.
  void WriteMemRef(const ByteBuffer& bytes);
  void WriteI64List(const std::vector<int64_t>& values);
  void WriteBool8(bool value);

  int32_t Capacity() const { return capacity_; }

  static constexpr int32_t kResetSize = 2048;

 private:
  // Appends count bytes; the caller has made room.
  void Put(const void* data, size_t count);
  void PutBigEndian(uint64_t value, int width);

  uint8_t* buffer_ = nullptr;
  int32_t capacity_ = 0;
  int32_t position_ = 0;
  uint32_t borrowed_ = 0;
  uint8_t inline_[kResetSize];  // owned, never freed; its bytes are not set
};
