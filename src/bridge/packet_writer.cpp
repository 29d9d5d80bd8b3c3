/*
 * Builds a big-endian packet in one block: the inline array, a process-heap block or attached
 * outside memory. An append asks EnsureRoom for its full size first, because Put and PutBigEndian
 * check no bounds. EnsureRoom may move the packet, so an address taken before it can go stale.
 * FreeBuffer clears the block's pointer, capacity, position and borrowed flag together, so a
 * caller replacing the block saves what it still needs first.
 */
#include "bridge/packet_writer.h"

#include <cstring>
#include <limits>

#include "bridge/hex_text.h"
#include "bridge/process_heap.h"

namespace {

constexpr int64_t kMaxBlock = std::numeric_limits<int32_t>::max();

}  // namespace

PacketWriter::~PacketWriter() { FreeBuffer(); }

void PacketWriter::Attach(uint8_t* address, int32_t capacity) {
  FreeBuffer();
  buffer_ = address;
  // Without memory behind it a capacity would only invite writes through null.
  capacity_ = (address != nullptr && capacity > 0) ? capacity : 0;
  position_ = 0;
  // Set after FreeBuffer, which clears the flag; the next FreeBuffer then lets go of the outside
  // memory without freeing it.
  borrowed_ = 1;
}

void PacketWriter::Reset() {
  if (buffer_ == nullptr || capacity_ == 0) {
    FreeBuffer();
    buffer_ = inline_;
    capacity_ = kResetSize;
  } else {
    position_ = 0;
  }
}

void PacketWriter::FreeBuffer() {
  // inline_ has borrowed_ 0 just like a heap block, so only the address comparison keeps this
  // array inside the object from being passed to the heap.
  if (buffer_ != nullptr && borrowed_ == 0 && buffer_ != inline_) ProcessHeapFree(buffer_);
  buffer_ = nullptr;
  position_ = 0;
  capacity_ = 0;
  borrowed_ = 0;
}

void PacketWriter::Allocate(int32_t size) {
  FreeBuffer();
  if (size < 1) return;
  buffer_ = static_cast<uint8_t*>(ProcessHeapAllocZeroed(static_cast<size_t>(size)));
  // After a refused allocation capacity_ stays 0, so the next append takes the inline block.
  if (buffer_ != nullptr) capacity_ = size;
}

bool PacketWriter::EnsureRoom(int64_t count) {
  const int64_t needed = int64_t{position_} + count;
  if (needed <= capacity_) return true;
  if (capacity_ == 0) {
    Reset();  // first append on a writer without a block
    // A larger first append goes on to the growth below: 3000 bytes get a 6000-byte heap block.
    if (needed <= capacity_) return true;
    if (capacity_ == 0) return false;
  }
  if (needed > kMaxBlock) return false;
  // The cap keeps the size within capacity_'s range: 1,500,000,000 needed would double to
  // 3,000,000,000, so 2,147,483,647 is taken.
  const int64_t size = needed * 2 <= kMaxBlock ? needed * 2 : kMaxBlock;
  // Only the first position bytes are ever read back, so no zero fill.
  auto* block = static_cast<uint8_t*>(ProcessHeapAlloc(static_cast<size_t>(size)));
  if (block == nullptr) return false;  // the old block and packet stay as they were
  // FreeBuffer zeroes position_ and may release the old block, so the length is saved and the
  // bytes copied before it runs.
  const int32_t kept = position_;
  std::memcpy(block, buffer_, static_cast<size_t>(kept));
  // For attached memory this ends the loan: later bytes go only to the new block, which the writer
  // owns because borrowed_ is now 0.
  FreeBuffer();
  buffer_ = block;
  capacity_ = static_cast<int32_t>(size);
  position_ = kept;
  return true;
}

void PacketWriter::Put(const void* data, size_t count) {
  // An empty buffer's data() may be null, which memcpy does not accept.
  if (count == 0) return;
  std::memcpy(buffer_ + position_, data, count);
  position_ += static_cast<int32_t>(count);
}

void PacketWriter::PutBigEndian(uint64_t value, int width) {
  uint8_t bytes[8];
  // width must be 1 to 8; higher bits of value drop out. 0x1234 at width 2 is shifted by 8, then
  // by 0, giving 12 34.
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
  Put(bytes, static_cast<size_t>(width));
}

void PacketWriter::WriteU8(uint32_t value) {
  if (EnsureRoom(1)) PutBigEndian(value, 1);
}

void PacketWriter::WriteU16(uint16_t value) {
  if (EnsureRoom(2)) PutBigEndian(value, 2);
}

void PacketWriter::WriteU16Ref(const uint16_t& value) { WriteU16(value); }

void PacketWriter::WriteI32(int32_t value) {
  if (EnsureRoom(4)) PutBigEndian(static_cast<uint32_t>(value), 4);
}

void PacketWriter::WriteU32(uint64_t value) {
  if (EnsureRoom(4)) PutBigEndian(value, 4);
}

void PacketWriter::WriteI64(int64_t value) {
  if (EnsureRoom(8)) PutBigEndian(static_cast<uint64_t>(value), 8);
}

void PacketWriter::WriteBytes(const ByteBuffer& bytes) {
  if (bytes.empty()) return;
  if (EnsureRoom(static_cast<int64_t>(bytes.size()))) Put(bytes.data(), bytes.size());
}

void PacketWriter::WriteHex(const GbkText& hex) {
  if (!hex.empty()) WriteBytes(HexTextToBytes(hex));
}

void PacketWriter::WriteBytesLen16(const ByteBuffer& bytes) {
  if (bytes.size() > 0xFFFF) return;
  if (!EnsureRoom(2 + static_cast<int64_t>(bytes.size()))) return;
  PutBigEndian(bytes.size(), 2);
  Put(bytes.data(), bytes.size());
}

void PacketWriter::WriteBytesLen32Incl(const ByteBuffer& bytes) {
  const int64_t total = 4 + static_cast<int64_t>(bytes.size());
  if (total > kMaxBlock || !EnsureRoom(total)) return;
  PutBigEndian(static_cast<uint64_t>(total), 4);
  Put(bytes.data(), bytes.size());
}

ByteBuffer PacketWriter::GetPacket() const {
  if (buffer_ == nullptr) return {};
  return ByteBuffer(buffer_, buffer_ + position_);
}

uint32_t PacketWriter::Address() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer_)); }

void PacketWriter::WriteText32(const GbkText& text) {
  const int64_t total = 4 + static_cast<int64_t>(text.size());
  if (total > kMaxBlock || !EnsureRoom(total)) return;
  PutBigEndian(text.size(), 4);
  Put(text.data(), text.size());
}

void PacketWriter::WriteBytes32(const ByteBuffer& bytes) {
  const int64_t total = 4 + static_cast<int64_t>(bytes.size());
  if (total > kMaxBlock || !EnsureRoom(total)) return;
  PutBigEndian(bytes.size(), 4);
  Put(bytes.data(), bytes.size());
}

void PacketWriter::WriteTextTail(const GbkText& text) {
  if (text.empty()) return;
  if (EnsureRoom(static_cast<int64_t>(text.size()))) Put(text.data(), text.size());
}

void PacketWriter::WriteMemRef(const ByteBuffer& bytes) {
  if (!EnsureRoom(8)) return;
  PutBigEndian(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bytes.data())), 4);
  PutBigEndian(bytes.size(), 4);
}

void PacketWriter::WriteI64List(const std::vector<int64_t>& values) {
  // Two values need 4 + 16 = 20 bytes, reserved at once so the list goes in whole or not at all.
  const int64_t total = 4 + 8 * static_cast<int64_t>(values.size());
  if (total > kMaxBlock || !EnsureRoom(total)) return;
  PutBigEndian(values.size(), 4);
  for (const int64_t v : values) PutBigEndian(static_cast<uint64_t>(v), 8);
}

void PacketWriter::WriteBool8(bool value) { WriteU8(value ? 1 : 0); }
