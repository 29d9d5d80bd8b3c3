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
// The block comes from the process heap, zero-filled: Reset takes 2048 bytes,
// and an append that does not fit grows it to twice the size then needed, so
// one reset writer starts at 2048 and one byte appended at 2048 makes 4098.
// A writer that has no block yet takes one on its first append as Reset does.
// An append that cannot be made to fit (allocation failure, or a size beyond
// the 32-bit range) writes nothing, so a packet never holds half a value.
// A block handed in with Attach is never freed by the writer.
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
  // Starts a new packet: takes a 2048-byte block if there is none, otherwise
  // rewinds (the old bytes stay and are overwritten).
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

  // The composed kinds of the host's packets.
  void WriteText32(const GbkText& text);
  void WriteBytes32(const ByteBuffer& bytes);
  void WriteTextTail(const GbkText& text);
  // The caller keeps bytes alive and unchanged until the host call returns.
  void WriteMemRef(const ByteBuffer& bytes);
  void WriteI64List(const std::vector<int64_t>& values);
  void WriteBool8(bool value);

  int32_t Capacity() const { return capacity_; }

 private:
  // Appends count bytes; the caller has made room.
  void Put(const void* data, size_t count);
  void PutBigEndian(uint64_t value, int width);

  uint8_t* buffer_ = nullptr;
  int32_t capacity_ = 0;
  int32_t position_ = 0;
  uint32_t borrowed_ = 0;
};
