// PacketWriter: a run of appends, resets and block changes against a model
// of the block (its capacity, cursor and bytes, growth included), then every
// value of the packet read back with a PacketReader in the order written.
// A block attached from outside is checked byte for byte as well: the writer
// writes into it until it has to grow, and never frees it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "bridge/hex_text.h"
#include "bridge/packet_reader.h"
#include "bridge/packet_writer.h"
#include "fuzz_check.h"
#include "reference/hex_model.h"
#include "reference/packet_model.h"

namespace {

// The writer as documented: a block of `capacity` bytes whose first
// `position` bytes are the packet.
struct WriterModel {
  // The size of this vector is the capacity, and bytes from `position` on are spare room. For an
  // attached block it is a private copy, so the model never writes to the real memory.
  ByteBuffer block;
  int32_t position = 0;
  bool has_block = false;
  uint8_t* outside = nullptr;  // the attached block, while the writer writes into it

  int32_t capacity() const { return static_cast<int32_t>(block.size()); }
  // Leaves `expected_outside` alone, so a block the writer has let go of is still compared with
  // what it last held.
  void FreeBuffer() {
    block.clear();
    position = 0;
    has_block = false;
    outside = nullptr;
  }
  void Allocate(int32_t size) {
    FreeBuffer();
    if (size < 1) return;
    block.assign(static_cast<size_t>(size), 0);
    has_block = true;
  }
  // A usable block, attached or owned, is kept and only the cursor rewinds. With no capacity,
  // which includes a block attached with size 0, a fresh 2048-byte block is taken.
  void Reset() {
    if (!has_block || capacity() == 0) {
      Allocate(2048);
    } else {
      position = 0;
    }
  }
  void Attach(uint8_t* address, int32_t size) {
    FreeBuffer();
    has_block = address != nullptr;
    outside = address;
    if (address && size > 0) block.assign(address, address + size);
  }
  // An exact fit does not grow, and an empty append never allocates. With no capacity the
  // 2048-byte default is tried first; the cursor is 0 then, so `needed` stays right. Otherwise the
  // new capacity is twice the bytes needed: capacity 7, cursor 5 and 4 more bytes need 9 and give
  // 18.
  void Append(const ByteBuffer& bytes) {
    const int64_t needed = int64_t{position} + static_cast<int64_t>(bytes.size());
    if (needed > capacity()) {
      if (capacity() == 0) Reset();
      if (needed > capacity()) {
        ByteBuffer grown(static_cast<size_t>(needed * 2), 0);
        std::copy(block.begin(), block.begin() + position, grown.begin());
        // FreeBuffer zeroes the cursor and clears the old bytes, so both have to be saved before
        // it runs.
        const int32_t kept = position;
        FreeBuffer();
        block = std::move(grown);
        has_block = true;
        position = kept;
      }
    }
    std::copy(bytes.begin(), bytes.end(), block.begin() + position);
    // Growth has already cleared `outside` by this point, so the append that outgrows an attached
    // block leaves no part of itself there.
    if (outside) std::copy(bytes.begin(), bytes.end(), expected_outside.begin() + position);
    position += static_cast<int32_t>(bytes.size());
  }
  ByteBuffer packet() const { return ByteBuffer(block.begin(), block.begin() + position); }

  // What the block attached last must hold: what was written into it until
  // the writer let go of it, and the filler after that.
  ByteBuffer expected_outside;
};

// Keeps only the low `width` bytes, most significant first: 0x1234 with width 1 gives 34, with
// width 4 gives 00 00 12 34.
ByteBuffer BigEndian(uint64_t value, int width) {
  ByteBuffer out;
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return out;
}

ByteBuffer Concat(ByteBuffer a, const ByteBuffer& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using ReadBack = std::function<void(PacketReader&)>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  PacketWriter w;
  WriterModel m;
  std::vector<std::unique_ptr<uint8_t[]>> outside_blocks;  // alive as long as the writer may point there
  std::vector<ReadBack> reads;  // the values of the current packet, in order

  // May return fewer bytes than asked for when the input runs out, so expectations use the size of
  // the result.
  auto some_bytes = [&] { return in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 300)); };
  // Updates the model and queues the matching read; the caller has already made the writer's call.
  // The reads run after the loop, so each one must capture its expected value by copy.
  auto append = [&](const ByteBuffer& bytes, ReadBack read) {
    m.Append(bytes);
    reads.push_back(std::move(read));
  };

  // Choosing the operation consumes input, so the loop ends for any input.
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange<int>(0, 19)) {
      case 0: {
        const auto v = in.ConsumeIntegral<uint32_t>();
        w.WriteU8(v);
        // The argument is wider than the field, and only its low byte may reach the packet: 0x1FF
        // is read back as 0xFF.
        append(BigEndian(v, 1), [v](PacketReader& r) { FUZZ_CHECK(r.ReadU8() == (v & 0xFF)); });
        break;
      }
      case 1:
      case 2: {
        const auto v = in.ConsumeIntegral<uint16_t>();
        if (in.ConsumeBool()) {
          w.WriteU16(v);
        } else {
          w.WriteU16Ref(v);
        }
        // Both calls must produce the same two bytes.
        append(BigEndian(v, 2), [v](PacketReader& r) { FUZZ_CHECK(r.ReadU16() == v); });
        break;
      }
      case 3: {
        const auto v = in.ConsumeIntegral<int32_t>();
        w.WriteI32(v);
        append(BigEndian(static_cast<uint32_t>(v), 4), [v](PacketReader& r) { FUZZ_CHECK(r.ReadI32() == v); });
        break;
      }
      case 4: {
        const auto v = in.ConsumeIntegral<uint64_t>();
        w.WriteU32(v);
        // The upper 32 bits are dropped and the rest reads back unsigned: 0x1FFFFFFFF becomes
        // 4294967295, not -1.
        append(BigEndian(v, 4), [v](PacketReader& r) { FUZZ_CHECK(r.ReadU32() == static_cast<int64_t>(v & 0xFFFFFFFFu)); });
        break;
      }
      case 5: {
        const auto v = in.ConsumeIntegral<int64_t>();
        w.WriteI64(v);
        append(BigEndian(static_cast<uint64_t>(v), 8), [v](PacketReader& r) { FUZZ_CHECK(r.ReadI64() == v); });
        break;
      }
      case 6: {
        const ByteBuffer b = some_bytes();
        w.WriteBytes(b);
        // No length is stored in the packet, so the read has to bring the count itself.
        append(b, [b](PacketReader& r) { FUZZ_CHECK(r.ReadBytes(static_cast<int64_t>(b.size())) == b); });
        break;
      }
      case 7: {
        // Hex text: either the canonical text of some bytes or any text.
        const GbkText hex = in.ConsumeBool() ? BytesToHexText(some_bytes()) : in.ConsumeRandomLengthString(300);
        w.WriteHex(hex);
        // The expected bytes come from the reference decoder, as arbitrary text need not be valid
        // hex: "4G" gives the byte 40, while "ABC" has an odd length and adds nothing.
        const ByteBuffer b = reference::DecodeHex(hex);
        append(b, [b](PacketReader& r) { FUZZ_CHECK(r.ReadBytes(static_cast<int64_t>(b.size())) == b); });
        break;
      }
      case 8: {
        const ByteBuffer b = some_bytes();
        w.WriteBytesLen16(b);
        append(Concat(BigEndian(b.size(), 2), b), [b](PacketReader& r) { FUZZ_CHECK(r.ReadBytesLen16() == b); });
        break;
      }
      case 9: {
        const ByteBuffer b = some_bytes();
        w.WriteBytesLen32Incl(b);
        // The prefix counts its own 4 bytes: 3 bytes of data are stored with 7, and no data with
        // 4.
        append(Concat(BigEndian(b.size() + 4, 4), b),
               [b](PacketReader& r) { FUZZ_CHECK(r.ReadBytesLen32Incl() == b); });
        break;
      }
      case 10:
      case 11: {
        const ByteBuffer b = some_bytes();
        const GbkText text(b.begin(), b.end());
        if (in.ConsumeBool()) {
          w.WriteText32(text);
        } else {
          w.WriteBytes32(b);
        }
        // Text and bytes share one layout. Both are read back as bytes because the random content
        // may hold zeros, where a text would end.
        append(Concat(BigEndian(b.size(), 4), b), [b](PacketReader& r) { FUZZ_CHECK(r.ReadBytes32() == b); });
        break;
      }
      case 12: {
        const ByteBuffer b = some_bytes();
        w.WriteTextTail(GbkText(b.begin(), b.end()));
        append(b, [b](PacketReader& r) { FUZZ_CHECK(r.ReadBytes(static_cast<int64_t>(b.size())) == b); });
        break;
      }
      case 13: {
        const ByteBuffer b = some_bytes();
        w.WriteMemRef(b);
        // Only the low 32 bits of the address go into the packet. The read compares numbers and
        // never follows the address, since `b` is gone by then.
        const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(b.data()));
        const auto count = static_cast<int32_t>(b.size());
        append(Concat(BigEndian(address, 4), BigEndian(b.size(), 4)), [address, count](PacketReader& r) {
          FUZZ_CHECK(static_cast<uint32_t>(r.ReadI32()) == address);
          FUZZ_CHECK(r.ReadI32() == count);
        });
        break;
      }
      case 14: {
        std::vector<int64_t> values(in.ConsumeIntegralInRange<size_t>(0, 40));
        for (int64_t& v : values) v = in.ConsumeIntegral<int64_t>();
        w.WriteI64List(values);
        // A 4-byte count comes before the 8-byte values, so two values take 20 bytes and an empty
        // list takes 4.
        ByteBuffer bytes = BigEndian(values.size(), 4);
        for (int64_t v : values) bytes = Concat(bytes, BigEndian(static_cast<uint64_t>(v), 8));
        append(bytes, [values](PacketReader& r) { FUZZ_CHECK(r.ReadI64List() == values); });
        break;
      }
      case 15: {
        const bool v = in.ConsumeBool();
        w.WriteBool8(v);
        append(BigEndian(v ? 1 : 0, 1), [v](PacketReader& r) { FUZZ_CHECK(r.ReadU8() == (v ? 1 : 0)); });
        break;
      }
      case 16:
        w.Reset();
        m.Reset();
        // The packet starts over, so reads queued for the old one would ask for bytes that are no
        // longer in it. The cases below clear the list for the same reason.
        reads.clear();
        break;
      case 17:
        w.FreeBuffer();
        m.FreeBuffer();
        reads.clear();
        break;
      case 18: {
        // -1 and 0 must leave no block at all, and the smallest sizes make growth happen within a
        // few writes.
        static constexpr int32_t kSizes[] = {-1, 0, 1, 2, 3, 7, 100, 2048, 4100};
        const int32_t n = in.PickValueInArray(kSizes);
        w.Allocate(n);
        m.Allocate(n);
        reads.clear();
        break;
      }
      default: {
        const int32_t n = in.ConsumeIntegralInRange<int32_t>(0, 64);
        const bool none = in.ConsumeIntegralInRange<int>(0, 7) == 0;
        // One byte more than the writer is told about, so that a write just past the end shows up
        // as a changed filler byte.
        outside_blocks.emplace_back(new uint8_t[static_cast<size_t>(n) + 1]);
        uint8_t* block = outside_blocks.back().get();
        // The fill has to come before Attach, because the model copies the block's contents there.
        std::memset(block, 0xEE, static_cast<size_t>(n) + 1);
        w.Attach(none ? nullptr : block, n);
        m.Attach(none ? nullptr : block, n);
        m.expected_outside.assign(block, block + n + 1);
        reads.clear();
        break;
      }
    }
    FUZZ_CHECK(w.Length() == m.position);
    FUZZ_CHECK(w.Capacity() == m.capacity());
    FUZZ_CHECK(w.GetPacket() == m.packet());
    // The address can only be predicted while the writer uses the attached block.
    if (m.outside) FUZZ_CHECK(w.Address() == static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m.outside)));
    if (!outside_blocks.empty()) {
      // Runs even after the writer has left the block, so a late write into it is caught. With a
      // null attach the whole block must still be filler.
      FUZZ_CHECK(std::memcmp(outside_blocks.back().get(), m.expected_outside.data(), m.expected_outside.size()) == 0);
    }
  }

  const ByteBuffer packet = w.GetPacket();
  PacketReader r;
  r.AttachBytes(packet);
  // Each read moves the shared cursor, so the order must be that of the writes. Ending with
  // nothing remaining shows that the reads together used exactly the bytes written.
  for (const ReadBack& read : reads) read(r);
  FUZZ_CHECK(r.Remaining() == 0);
  return 0;
}
