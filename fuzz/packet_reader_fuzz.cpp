// PacketReader: every read on a packet against the documented cursor
// (reference/packet_model.h). After each operation the value and the cursor
// must match; views must lie inside the packet and show its bytes. The
// packet sits in a block of exactly its size, so a read one byte outside it
// is a memory error the sanitizer reports.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>

#include "bridge/packet_reader.h"
#include "fuzz_check.h"
#include "reference/packet_model.h"

namespace {

// Counts worth trying: small ones around what remains, 0, negatives, and
// the extremes of the argument's range.
int64_t SomeCount(FuzzedDataProvider& in, int64_t remaining) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return -in.ConsumeIntegralInRange<int64_t>(1, 8);
    case 1: return 0;
    case 2: return std::numeric_limits<int32_t>::max();
    case 3: return in.ConsumeIntegral<int64_t>();
    default: return in.ConsumeIntegralInRange<int64_t>(0, std::max<int64_t>(remaining, 0) + 3);
  }
}

// Checks that a view handed out by the reader is the model's: the same
// bytes of the packet, or no address and no length.
void CheckView(const uint8_t* base, const uint8_t* address, int32_t length, int64_t model_offset,
               uint64_t model_count, const ByteBuffer& packet) {
  if (model_offset < 0) {
    FUZZ_CHECK(address == nullptr && length == 0);
    return;
  }
  FUZZ_CHECK(length == static_cast<int32_t>(model_count));
  if (length == 0) return;
  FUZZ_CHECK(address == base + model_offset);
  FUZZ_CHECK(model_offset + length <= static_cast<int64_t>(packet.size()));
  FUZZ_CHECK(std::memcmp(address, packet.data() + model_offset, static_cast<size_t>(length)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const ByteBuffer packet = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 256));
  const bool borrowed = in.ConsumeBool();

  // The bytes a borrowed reader reads, in a block of exactly their size.
  std::unique_ptr<uint8_t[]> outside(new uint8_t[packet.size() + (packet.empty() ? 1 : 0)]);
  if (!packet.empty()) std::memcpy(outside.get(), packet.data(), packet.size());

  PacketReader r;
  reference::Cursor m(packet);
  const uint8_t* base = nullptr;  // where the reader keeps the bytes: the caller's block or its own copy
  auto start = [&] {
    if (borrowed) {
      r.Attach(outside.get(), static_cast<int32_t>(packet.size()));
    } else {
      FUZZ_CHECK(r.Load(packet));
    }
    m = reference::Cursor(packet);
    base = r.CurrentAddress();
  };
  start();

  while (in.remaining_bytes() > 0) {
    const int op = in.ConsumeIntegralInRange<int>(0, 33);
    switch (op) {
      case 0: FUZZ_CHECK(r.ReadU8() == m.Unsigned(1)); break;
      case 1: FUZZ_CHECK(r.ReadI16() == m.Signed(2)); break;
      case 2: FUZZ_CHECK(r.ReadU16() == m.Unsigned(2)); break;
      case 3: FUZZ_CHECK(r.ReadI32() == m.Signed(4)); break;
      case 4: FUZZ_CHECK(static_cast<uint64_t>(r.ReadU32()) == m.Unsigned(4)); break;
      case 5: FUZZ_CHECK(r.ReadI64() == m.Signed(8)); break;
      case 6: {
        const int64_t n = SomeCount(in, m.remaining());
        FUZZ_CHECK(r.ReadBytes(n) == m.Take(n));
        break;
      }
      case 7: FUZZ_CHECK(r.PeekU8() == (m.Has(1) ? m.Peek(1)[0] : 0)); break;
      case 8: {
        const int64_t n = SomeCount(in, m.remaining());
        FUZZ_CHECK(r.PeekBytes(n) == m.Peek(n));
        break;
      }
      case 9: {
        const ByteBuffer got = r.ReadBytesLen16();
        const uint64_t n = m.Unsigned(2);
        FUZZ_CHECK(got == (n == 0 ? ByteBuffer() : m.Take(static_cast<int64_t>(n))));
        break;
      }
      case 10: {
        const GbkText got = r.ReadTextLen16();
        const uint64_t n = m.Unsigned(2);
        FUZZ_CHECK(got == reference::TextOf(n == 0 ? ByteBuffer() : m.Take(static_cast<int64_t>(n))));
        break;
      }
      case 11:
      case 12: {
        const bool text = op == 12;
        const ByteBuffer got = text ? ByteBuffer() : r.ReadBytesLen32Incl();
        const GbkText got_text = text ? r.ReadTextLen32Incl() : GbkText();
        const int64_t n = m.Signed(4);
        const ByteBuffer want = n > 4 ? m.Take(n - 4) : ByteBuffer();
        FUZZ_CHECK(text ? got_text == reference::TextOf(want) : got == want);
        break;
      }
      case 13: FUZZ_CHECK(r.ReadVarintBytes() == m.Take(m.VarintSpan())); break;
      case 14:
        r.SkipVarint();
        m.Take(m.VarintSpan());
        break;
      case 15: FUZZ_CHECK(r.ReadVarint() == m.Varint()); break;
      case 16: {
        const ByteBuffer got = r.ReadBytesVarintLen();
        const int64_t n = m.LengthOf(m.Varint());
        FUZZ_CHECK(got == (n == 0 ? ByteBuffer() : m.Take(n)));
        break;
      }
      case 17:
      case 18: {
        const uint8_t* address = reinterpret_cast<const uint8_t*>(1);
        int32_t length = -1;
        if (op == 17) {
          r.ViewBytesVarintLen(address, length);
        } else {
          r.ViewFieldBytes(address, length);
          m.Take(m.VarintSpan());
        }
        const uint64_t n = m.Varint();
        CheckView(base, address, length, m.View(n), n, packet);
        break;
      }
      case 19: {
        const uint32_t wire_type = in.ConsumeIntegralInRange<uint32_t>(0, 8);
        r.SkipField(wire_type);
        if (wire_type == 0) m.Take(m.VarintSpan());
        if (wire_type == 1) m.MoveUnchecked(8);
        if (wire_type == 2) m.MoveUnchecked(m.Varint());
        if (wire_type == 5) m.MoveUnchecked(4);
        break;
      }
      case 20: {
        const int64_t n = SomeCount(in, m.remaining());
        r.Skip(n);
        if (m.Has(n)) m.MoveUnchecked(static_cast<uint64_t>(n));
        break;
      }
      case 21:
        m.Take(m.VarintSpan());
        FUZZ_CHECK(r.ReadFieldVarint() == m.Varint());
        break;
      case 22: FUZZ_CHECK(r.ReadFixed32() == m.Unsigned(4, true)); break;
      case 23: FUZZ_CHECK(r.ReadFixed64() == m.Unsigned(8, true)); break;
      case 24:
        m.Take(m.VarintSpan());
        FUZZ_CHECK(r.ReadFieldFixed32() == m.Unsigned(4, true));
        break;
      case 25:
        m.Take(m.VarintSpan());
        FUZZ_CHECK(r.ReadFieldFixed64() == m.Unsigned(8, true));
        break;
      case 26: {
        const ByteBuffer got = r.ReadFieldBytes();
        m.Take(m.VarintSpan());
        const uint64_t n = m.Varint();
        FUZZ_CHECK(got == (n == 0 ? ByteBuffer() : m.Take(m.LengthOf(n))));
        break;
      }
      case 27: FUZZ_CHECK(r.ReadRest() == m.Rest()); break;
      case 28: FUZZ_CHECK(r.ReadTextTail() == reference::TextOf(m.Rest())); break;
      case 29: FUZZ_CHECK(r.ReadBytes32() == m.Bytes32()); break;
      case 30: FUZZ_CHECK(r.ReadText32() == m.Text32()); break;
      case 31: {
        const std::vector<int64_t> got = r.ReadI64List();
        // The count is trusted as far as the bytes after it go: at most one
        // entry more than they hold, that one read as 0.
        const int64_t n = m.Signed(4);
        const int64_t backed = std::max<int64_t>(m.remaining(), 0) / 8 + 1;
        std::vector<int64_t> want;
        for (int64_t i = 0; i < std::min(n, backed); ++i) want.push_back(m.Signed(8));
        FUZZ_CHECK(got == want);
        break;
      }
      case 32: {
        // MakeBytes copies from any address it is given; here, from inside the packet.
        if (m.remaining() > 0 && m.position() >= 0) {
          const int64_t n = in.ConsumeIntegralInRange<int64_t>(0, m.remaining());
          FUZZ_CHECK(PacketReader::MakeBytes(r.CurrentAddress(), n) == m.Peek(n));
        }
        break;
      }
      default:
        FUZZ_CHECK(r.Release() == (!borrowed && !packet.empty()));
        start();
        break;
    }
    FUZZ_CHECK(r.Position() == m.position());
    FUZZ_CHECK(r.Remaining() == m.remaining());
    FUZZ_CHECK(r.Has(1) == m.Has(1));
  }
  return 0;
}
