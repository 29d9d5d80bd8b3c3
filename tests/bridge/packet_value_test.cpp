// Packet values as both stand-in hosts read and print them: every wire kind
// from bytes, packets that end inside an item or run past the last one, and
// the written form read back.
#include <gtest/gtest.h>

#include "bridge/host_catalogue.h"
#include "bridge/packet_reader.h"
#include "bridge/packet_value.h"
#include "bridge/packet_writer.h"

namespace {

std::string Read(WireKind kind, const ByteBuffer& bytes, const MemRefSource& memref = {}) {
  PacketReader r;
  r.AttachBytes(bytes);
  return RenderPacketValue(ReadPacketValue(r, kind, memref));
}

TEST(PacketValue, ReadsAndPrintsEveryKind) {
  struct Case {
    WireKind kind;
    ByteBuffer bytes;
    std::string shown;
  } cases[] = {
      {WireKind::kI16, {0xFF, 0xFF}, "-1"},
      {WireKind::kI16, {0xFF}, "?"},
      {WireKind::kI32, {0x80, 0, 0, 0}, "-2147483648"},
      {WireKind::kI64, {0, 0, 0, 0, 0, 0, 0x03, 0xE7}, "999"},
      {WireKind::kBool8, {1}, "true"},
      {WireKind::kBool8, {0}, "false"},
      {WireKind::kBool8, {2}, "2"},
      {WireKind::kText32, {0, 0, 0, 3, 'a', '"', '\n'}, "\"a\\\"\\n\""},
      {WireKind::kText32, {0, 0, 0, 4, 'a'}, "?"},              // a count past the packet
      {WireKind::kText32, {0xFF, 0xFF, 0xFF, 0xFF}, "?"},       // a negative count
      {WireKind::kTextTail, {0xC4, 0xE3, 0x01}, "\"你\\x01\""},  // GBK whole, a control byte escaped
      {WireKind::kTextTail, {}, "\"\""},
      {WireKind::kBytes32, {0, 0, 0, 2, 0xAB, 0x00}, "<AB 00>"},
      {WireKind::kBytesTail, {0x0A, 0x0B}, "<0A 0B>"},
      {WireKind::kI64List, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7}, "[7]"},
      {WireKind::kI64List, {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 7}, "?"},
      {WireKind::kCollection, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0xC8, 0, 0, 0x01, 0xF4}, "[456:5]"},
      {WireKind::kMemRef, {0, 0, 0x10, 0, 0, 0, 0, 3}, "<unreadable: 3 bytes at 0x00001000>"},
      {WireKind::kMemRef, {0, 0, 0x10, 0, 0, 0, 0, 0}, "<>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.kind, c.bytes), c.shown) << WireKindName(c.kind);

  const ByteBuffer many(40, 0x11);
  EXPECT_EQ(Read(WireKind::kBytesTail, many).substr(0, 6), "<11 11");
  EXPECT_NE(Read(WireKind::kBytesTail, many).find("(40 bytes)"), std::string::npos);
}

TEST(PacketValue, TakesAMemrefsBytesFromItsSource) {
  const MemRefSource source = [](uint32_t address, int32_t count, ByteBuffer& bytes) {
    if (address != 0x1000) return false;
    bytes.assign(static_cast<size_t>(count), 0x5A);
    return true;
  };
  EXPECT_EQ(Read(WireKind::kMemRef, {0, 0, 0x10, 0, 0, 0, 0, 2}, source), "<5A 5A>");
  EXPECT_EQ(Read(WireKind::kMemRef, {0, 0, 0x20, 0, 0, 0, 0, 2}, source), "<unreadable: 2 bytes at 0x00002000>");
  EXPECT_EQ(Read(WireKind::kMemRef, {0, 0, 0x10, 0, 0xFF, 0xFF, 0xFF, 0xFF}, source),
            "<unreadable: -1 bytes at 0x00001000>");
}

TEST(PacketValue, DecodesAPacketItemByItem) {
  const Items& items = HostFunctionAt(22).items;  // account, group, text
  const ByteBuffer whole = {0, 0, 0, 0, 0, 0, 0x27, 0x11, 0, 0, 0, 0, 0, 0, 0, 123, 'h', 'i'};
  DecodedPacket decoded = DecodePacket(items, whole.data(), whole.size());
  EXPECT_EQ(RenderArguments(decoded.arguments, decoded.left_over), "account=10001 group=123 text=\"hi\"");

  const ByteBuffer short_packet(whole.begin(), whole.begin() + 12);
  decoded = DecodePacket(items, short_packet.data(), short_packet.size());
  EXPECT_EQ(RenderArguments(decoded.arguments, decoded.left_over),
            "account=10001 group=? text=? (the packet ends early)");

  const ByteBuffer longer = {0, 0, 0, 0, 0, 0, 0, 1, 0xAA, 0xBB};
  decoded = DecodePacket(HostFunctionAt(79).items, longer.data(), longer.size());  // account alone
  EXPECT_EQ(RenderArguments(decoded.arguments, decoded.left_over), "account=1 (+2 bytes left over)");
}

TEST(PacketValue, WritesWhatItReadsBack) {
  PacketValue list;
  list.kind = WireKind::kCollection;
  list.present = true;
  list.payments = {{456, 500}, {-1, -7}};
  PacketValue small;
  small.kind = WireKind::kI16;
  small.present = true;
  small.number = 65535;
  for (const PacketValue& v : {list, small}) {
    PacketWriter w;
    w.Reset();
    WritePacketValue(w, v);
    PacketReader r;
    const ByteBuffer bytes = w.GetPacket();
    r.AttachBytes(bytes);
    const PacketValue back = ReadPacketValue(r, v.kind);
    EXPECT_TRUE(SamePacketValue(back, v, false)) << RenderPacketValue(back);
    EXPECT_EQ(r.Remaining(), 0);
  }
  // Integers compare by the bits their kind carries: 65535 is the i16 -1.
  PacketValue minus_one = small;
  minus_one.number = -1;
  EXPECT_TRUE(SamePacketValue(small, minus_one, false));
}

}  // namespace
