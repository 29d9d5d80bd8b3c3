#include "bridge/packet_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "base/text_length.h"
#include "bridge/hex_text.h"
#include "bridge/process_heap.h"

namespace {

constexpr size_t kMaxLength = static_cast<size_t>(std::numeric_limits<int32_t>::max());

// Bytes taken as text: up to the first zero byte, if any.
GbkText TextOf(const uint8_t* bytes, size_t count) {
  return GbkText(reinterpret_cast<const char*>(bytes), TextLengthWithin(bytes, count));
}

// A varint length in all its 64 bits, as the count Has and ReadBytes take
// (a length beyond int64_t cannot be there either).
int64_t LengthOf(uint64_t length) {
  constexpr auto kFar = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return static_cast<int64_t>(length > kFar ? kFar : length);
}

}  // namespace

GbkText PacketText(const ByteBuffer& bytes) { return TextOf(bytes.data(), bytes.size()); }

bool PacketReader::Release() {
  if (borrowed_ != 0 || buffer_ == nullptr) return false;
  // The const_cast is sound because an unborrowed buffer is the reader's own block; the inline one
  // is part of the object and must not reach the heap's free.
  if (buffer_ != inline_) ProcessHeapFree(const_cast<uint8_t*>(buffer_));
  buffer_ = nullptr;
  length_ = 0;
  position_ = 0;
  return true;
}

uint8_t* PacketReader::TakeBlock(size_t size) {
  // Every byte up to the length is written at once, so the block needs no
  // zero fill.
  return size <= sizeof inline_ ? inline_ : static_cast<uint8_t*>(ProcessHeapAlloc(size));
}

void PacketReader::AttachBytes(const ByteBuffer& bytes) {
  // The length is held in 32 bits, so a larger buffer is attached as nothing rather than with a
  // truncated length.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    Attach(nullptr, 0);
    return;
  }
  Attach(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void PacketReader::Attach(const uint8_t* address, int32_t length) {
  // Release must run while buffer_ and borrowed_ still describe the old buffer; overwriting them
  // first would leak an owned block.
  Release();
  buffer_ = address;
  // Without memory behind it a length would only invite reads through null.
  length_ = (address != nullptr && length > 0) ? length : 0;
  borrowed_ = 1;
  position_ = 0;
}

bool PacketReader::Load(const ByteBuffer& bytes) {
  Release();
  buffer_ = nullptr;
  length_ = 0;
  position_ = 0;
  borrowed_ = 0;
  if (bytes.empty()) return true;
  if (bytes.size() > kMaxLength) return false;
  uint8_t* block = TakeBlock(bytes.size());
  if (block == nullptr) return false;
  std::memcpy(block, bytes.data(), bytes.size());
  buffer_ = block;
  length_ = static_cast<int32_t>(bytes.size());
  return true;
}

bool PacketReader::LoadHex(std::string_view hex) {
  Release();
  buffer_ = nullptr;
  length_ = 0;
  position_ = 0;
  borrowed_ = 0;
  const size_t bound = HexBytesBound(hex.size());
  if (bound == 0) return true;
  if (bound > kMaxLength) return false;
  uint8_t* block = TakeBlock(bound);
  if (block == nullptr) return false;
  // The block is sized by the upper bound, but length_ takes only the count really decoded.
  const size_t count = HexTextToBytes(hex, block);
  if (count == 0) {
    // buffer_ was never pointed at this block, so a later Release could not free it.
    if (block != inline_) ProcessHeapFree(block);
    return true;
  }
  buffer_ = block;
  length_ = static_cast<int32_t>(count);
  return true;
}

bool PacketReader::Has(int64_t count) const {
  // Comparing with the difference avoids overflow in position_ + count. With length 10 and cursor
  // 8, a count of 2 passes and 3 fails; with the cursor at 12 even 0 fails.
  return count >= 0 && position_ >= 0 && position_ <= length_ && count <= length_ - position_;
}

uint64_t PacketReader::ReadBigEndian(int width) {
  // Bytes 12 34 load as 0x3412 and are swapped to 0x1234; a single byte needs no swap. The caller
  // must have checked Has(width).
  const uint64_t value = ReadLittleEndian(width);
  switch (width) {
    case 2: return __builtin_bswap16(static_cast<uint16_t>(value));
    case 4: return __builtin_bswap32(static_cast<uint32_t>(value));
    case 8: return __builtin_bswap64(value);
    default: return value;
  }
}

uint64_t PacketReader::ReadLittleEndian(int width) {
  // One load of the value's bytes.
  static_assert(std::endian::native == std::endian::little);
  const uint8_t* at = buffer_ + position_;
  position_ += width;
  switch (width) {
    case 2: {
      // The cursor can stand at an odd address, so the value is copied out instead of read through
      // a cast pointer.
      uint16_t v;
      std::memcpy(&v, at, 2);
      return v;
    }
    case 4: {
      uint32_t v;
      std::memcpy(&v, at, 4);
      return v;
    }
    case 8: {
      uint64_t v;
      std::memcpy(&v, at, 8);
      return v;
    }
    default:
      return *at;
  }
}

void PacketReader::MoveUnchecked(uint64_t count) {
  // position_ is never negative, so the sum only needs a ceiling.
  constexpr uint64_t kFar = std::numeric_limits<int64_t>::max();
  const uint64_t from = static_cast<uint64_t>(position_);
  // Comparing before adding keeps the sum from wrapping; a huge count parks the cursor at the
  // int64_t maximum.
  position_ = static_cast<int64_t>(count > kFar - from ? kFar : from + count);
}

uint8_t PacketReader::ReadU8() { return Has(1) ? static_cast<uint8_t>(ReadBigEndian(1)) : 0; }

// The cast to the signed type restores the sign: FF FE gives -2 here, while ReadU16 gives 65534.
int16_t PacketReader::ReadI16() { return Has(2) ? static_cast<int16_t>(ReadBigEndian(2)) : 0; }

uint32_t PacketReader::ReadU16() { return Has(2) ? static_cast<uint32_t>(ReadBigEndian(2)) : 0; }

int32_t PacketReader::ReadI32() { return Has(4) ? static_cast<int32_t>(ReadBigEndian(4)) : 0; }

int64_t PacketReader::ReadU32() { return Has(4) ? static_cast<int64_t>(ReadBigEndian(4)) : 0; }

int64_t PacketReader::ReadI64() { return Has(8) ? static_cast<int64_t>(ReadBigEndian(8)) : 0; }

ByteBuffer PacketReader::ReadBytes(int64_t count) {
  ByteBuffer out = PeekBytes(count);
  if (!out.empty()) position_ += count;
  return out;
}

GbkText PacketReader::ReadText(int64_t count) {
  if (count == 0 || !Has(count)) return {};
  GbkText text = TextOf(buffer_ + position_, static_cast<size_t>(count));
  // Moves by the full count even when the text stopped early: 41 42 00 43 with count 4 gives "AB"
  // and moves 4.
  position_ += count;
  return text;
}

uint8_t PacketReader::PeekU8() const { return Has(1) ? buffer_[position_] : 0; }

ByteBuffer PacketReader::PeekBytes(int64_t count) const {
  if (count == 0 || !Has(count)) return {};
  return ByteBuffer(buffer_ + position_, buffer_ + position_ + count);
}

ByteBuffer PacketReader::ReadBytesLen16() {
  const uint32_t count = ReadU16();
  return count == 0 ? ByteBuffer() : ReadBytes(count);
}

GbkText PacketReader::ReadTextLen16() {
  const uint32_t count = ReadU16();
  return ReadText(count);
}

ByteBuffer PacketReader::ReadBytesLen32Incl() {
  const int32_t count = ReadI32();
  // The count includes its own four bytes, so 9 means 5 bytes follow; 4 or less, negatives
  // included, gives empty bytes.
  return count > 4 ? ReadBytes(int64_t{count} - 4) : ByteBuffer();
}

GbkText PacketReader::ReadTextLen32Incl() {
  const int32_t count = ReadI32();
  return count > 4 ? ReadText(int64_t{count} - 4) : GbkText();
}

int64_t PacketReader::VarintSpan() const {
  const int64_t left = Remaining();
  // An unchecked move can have left the cursor past the end, making the remainder negative.
  if (left <= 0 || position_ < 0) return 0;
  for (int64_t i = 0; i < left; ++i) {
    if (buffer_[position_ + i] < 0x80) return i + 1;
  }
  return left;  // cut off by the end of the data: take what there is
}

ByteBuffer PacketReader::ReadVarintBytes() { return ReadBytes(VarintSpan()); }

void PacketReader::SkipVarint() { position_ += VarintSpan(); }

uint64_t PacketReader::ReadVarint() {
  const int64_t span = VarintSpan();
  uint64_t value = 0;
  const int64_t counted = std::min<int64_t>(span, 10);  // group 10 on would shift by 70 bits or more
  // AC 02 gives 0x2C + (2 << 7) = 300. The tenth group is shifted by 63, so only its lowest bit
  // survives.
  for (int64_t k = 0; k < counted; ++k) value |= uint64_t{buffer_[position_ + k] & 0x7Fu} << (7 * k);
  // Advances by the whole span, not by the groups counted, so an overlong varint leaves no stray
  // bytes for the next read.
  position_ += span;
  return value;
}

ByteBuffer PacketReader::ReadBytesVarintLen() {
  const int64_t count = LengthOf(ReadVarint());
  return count == 0 ? ByteBuffer() : ReadBytes(count);
}

void PacketReader::ViewBytesVarintLen(const uint8_t*& address, int32_t& length) {
  const uint64_t count = ReadVarint();
  if (Has(LengthOf(count))) {
    address = CurrentAddress();
    // Has passed, so the count is at most length_ and fits 32 bits.
    length = static_cast<int32_t>(count);
  } else {
    address = nullptr;
    length = 0;
  }
  // The move follows the view, since CurrentAddress needs the cursor at the first byte, and it
  // happens even when the view was refused.
  MoveUnchecked(count);
}

void PacketReader::SkipField(uint32_t wire_type) {
  switch (wire_type) {
    case 0:
      SkipVarint();
      break;
    case 1:
      MoveUnchecked(8);
      break;
    case 2:
      // ReadVarint first steps over the length itself: with the cursor at 3 and a length byte of
      // 5, it goes to 4 and then to 9.
      MoveUnchecked(ReadVarint());
      break;
    case 5:
      MoveUnchecked(4);
      break;
    default:  // groups and unknown types have no value to step over here
      break;
  }
}

void PacketReader::Skip(int64_t count) {
  if (Has(count)) position_ += count;
}

uint64_t PacketReader::ReadFieldVarint() {
  // Steps over the field's tag without looking at its number or wire type, so the cursor must
  // stand on the tag and the caller must already know the type. The other field reads do the same.
  SkipVarint();
  return ReadVarint();
}

uint32_t PacketReader::ReadFixed32() { return Has(4) ? static_cast<uint32_t>(ReadLittleEndian(4)) : 0; }

uint64_t PacketReader::ReadFixed64() { return Has(8) ? ReadLittleEndian(8) : 0; }

uint32_t PacketReader::ReadFieldFixed32() {
  SkipVarint();
  return ReadFixed32();
}

uint64_t PacketReader::ReadFieldFixed64() {
  SkipVarint();
  return ReadFixed64();
}

ByteBuffer PacketReader::ReadFieldBytes() {
  SkipVarint();
  return ReadBytesVarintLen();
}

void PacketReader::ViewFieldBytes(const uint8_t*& address, int32_t& length) {
  SkipVarint();
  ViewBytesVarintLen(address, length);
}

ByteBuffer PacketReader::ReadRest() const {
  // With the cursor past the end, the range below would have its start after its end.
  if (buffer_ == nullptr || length_ == 0 || position_ >= length_) return {};
  return ByteBuffer(buffer_ + position_, buffer_ + length_);
}

const uint8_t* PacketReader::CurrentAddress() const {
  // Integer arithmetic is used because pointer arithmetic beyond the buffer is undefined.
  if (buffer_ == nullptr) return nullptr;
  // Only an address: past the end it is handed out, never read through.
  return reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(buffer_) + static_cast<uintptr_t>(position_));
}

ByteBuffer PacketReader::MakeBytes(const uint8_t* address, int64_t count) {
  if (address == nullptr || count <= 0) return {};
  return ByteBuffer(address, address + count);
}

GbkText PacketReader::ReadText32() {
  const int32_t count = ReadI32();
  return ReadText(count);
}

ByteBuffer PacketReader::ReadBytes32() {
  const int32_t count = ReadI32();
  return count == 0 ? ByteBuffer() : ReadBytes(count);
}

GbkText PacketReader::ReadTextTail() const {
  if (buffer_ == nullptr || length_ == 0 || position_ >= length_) return {};
  return TextOf(buffer_ + position_, static_cast<size_t>(length_ - position_));
}

std::vector<int64_t> PacketReader::ReadI64List() {
  // With a count of 1000 and 16 bytes left, 16 / 8 + 1 = 3 values are made: two read and a last 0.
  const int32_t count = BoundedCount(ReadI32(), 8);
  std::vector<int64_t> values(static_cast<size_t>(count));
  for (int64_t& v : values) v = ReadI64();
  return values;
}

int32_t PacketReader::BoundedCount(int32_t count, int32_t smallest) const {
  if (count <= 0) return 0;
  // A cursor past the end counts as 0 bytes left, which still allows one entry; raising smallest
  // to 1 prevents division by zero.
  const int64_t backed = std::max<int64_t>(Remaining(), 0) / std::max(smallest, 1) + 1;
  return static_cast<int32_t>(std::min<int64_t>(count, backed));
}
