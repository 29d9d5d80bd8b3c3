/*
 * Pins down the byte layout that PacketWriter produces and the way it manages its memory block.
 * The layout tests run writes on a writer and compare GetPacket and Length with literal bytes. The
 * rest follow the block through its life: taken by Reset, Allocate or a first append, borrowed
 * through Attach, replaced when an append does not fit, and given up by FreeBuffer. Capacity and
 * Address serve as the evidence of which block is in use.
 */
#include "bridge/packet_writer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Takes ints so that computed values can be listed without a narrowing error in the braces; each
// is cut to its low 8 bits.
ByteBuffer B(std::initializer_list<int> v) {
  ByteBuffer out;
  for (int x : v) out.push_back(static_cast<uint8_t>(x));
  return out;
}

TEST(PacketWriter, AppendsBigEndianValues) {
  struct Case {
    const char* name;
    std::function<void(PacketWriter&)> write;
    ByteBuffer packet;
  };
  // The by-reference case captures this variable and runs only in the loop below, so it has to
  // outlive the table.
  const uint16_t word = 0xBEEF;
  const Case cases[] = {
      {"i32, i64, u8 of 0x1FF",
       [](PacketWriter& w) {
         w.WriteI32(1);
         w.WriteI64(-2);
         // Only the low 8 bits are kept: 0x1FF goes out as the single byte 0xFF.
         w.WriteU8(0x1FF);
       },
       B({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF})},
      {"u32 keeps the low 32 bits", [](PacketWriter& w) { w.WriteU32(0x100000005ULL); }, B({0, 0, 0, 5})},
      {"u16", [](PacketWriter& w) { w.WriteU16(0x1234); }, B({0x12, 0x34})},
      {"u16 by reference", [&](PacketWriter& w) { w.WriteU16Ref(word); }, B({0xBE, 0xEF})},
      {"i32 negative", [](PacketWriter& w) { w.WriteI32(-1); }, B({0xFF, 0xFF, 0xFF, 0xFF})},
      {"bytes", [](PacketWriter& w) { w.WriteBytes(B({1, 2, 3})); }, B({1, 2, 3})},
      {"empty bytes", [](PacketWriter& w) { w.WriteBytes({}); }, {}},
      {"bytes16", [](PacketWriter& w) { w.WriteBytesLen16(B({0xAB, 0xCD, 0xEF})); }, B({0, 3, 0xAB, 0xCD, 0xEF})},
      {"empty bytes16", [](PacketWriter& w) { w.WriteBytesLen16({}); }, B({0, 0})},
      {"bytes32incl", [](PacketWriter& w) { w.WriteBytesLen32Incl(B({0xAB, 0xCD, 0xEF})); },
       B({0, 0, 0, 7, 0xAB, 0xCD, 0xEF})},
      {"empty bytes32incl", [](PacketWriter& w) { w.WriteBytesLen32Incl({}); }, B({0, 0, 0, 4})},
      {"empty hex appends nothing", [](PacketWriter& w) { w.WriteHex(""); }, {}},
      {"hex", [](PacketWriter& w) { w.WriteHex("0A 0B"); }, B({0x0A, 0x0B})},
      {"text32", [](PacketWriter& w) { w.WriteText32("ab"); }, B({0, 0, 0, 2, 'a', 'b'})},
      {"empty text32", [](PacketWriter& w) { w.WriteText32(""); }, B({0, 0, 0, 0})},
      {"bytes32", [](PacketWriter& w) { w.WriteBytes32(B({9})); }, B({0, 0, 0, 1, 9})},
      {"textTail", [](PacketWriter& w) { w.WriteTextTail("ab"); }, B({'a', 'b'})},
      {"i64list", [](PacketWriter& w) { w.WriteI64List({1, -1}); },
       B({0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"empty i64list", [](PacketWriter& w) { w.WriteI64List({}); }, B({0, 0, 0, 0})},
      {"bool8", [](PacketWriter& w) {
         w.WriteBool8(true);
         w.WriteBool8(false);
       },
       B({1, 0})},
  };
  for (const Case& c : cases) {
    // A fresh writer per case keeps bytes of one case out of the next.
    PacketWriter w;
    w.Reset();
    c.write(w);
    EXPECT_EQ(w.GetPacket(), c.packet) << c.name;
    EXPECT_EQ(w.Length(), static_cast<int32_t>(c.packet.size())) << c.name;
  }
}

TEST(PacketWriter, MemRefCarriesAddressAndCount) {
  const ByteBuffer picture = B({1, 2, 3, 4, 5});
  PacketWriter w;
  w.Reset();
  // The packet holds the buffer's address, not its bytes, so the buffer must stay alive and
  // unmoved while the address is in use.
  w.WriteMemRef(picture);
  const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(picture.data()));
  EXPECT_EQ(w.GetPacket(), B({static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFF),
                              static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF), 0, 0, 0, 5}));
}

TEST(PacketWriter, GrowsToTwiceTheNeededSizeKeepingEveryByte) {
  PacketWriter w;
  w.Reset();
  EXPECT_EQ(w.Capacity(), 2048);
  // The factor 7 gives 256 different bytes before the pattern repeats, so a byte lost or shifted
  // while growing shows up. The 2049th write is the first that does not fit in 2048.
  for (int i = 0; i < 2049; ++i) w.WriteU8(static_cast<uint32_t>(i * 7));
  EXPECT_EQ(w.Capacity(), 4098);
  EXPECT_EQ(w.Length(), 2049);
  const ByteBuffer packet = w.GetPacket();
  ASSERT_EQ(packet.size(), 2049u);
  for (int i = 0; i < 2049; ++i) ASSERT_EQ(packet[i], static_cast<uint8_t>(i * 7)) << i;
  // A large append grows past doubling in one step.
  w.WriteBytes(ByteBuffer(10000, 0x5A));
  // Doubling 4098 would give 8196, too little for the 12049 bytes needed, so the new capacity is
  // derived from the need: 24098.
  EXPECT_EQ(w.Capacity(), 2 * (2049 + 10000));
  EXPECT_EQ(w.Length(), 12049);
}

TEST(PacketWriter, ResetRewindsTheSameBlockAndGetPacketLeavesTheWriterAlone) {
  PacketWriter w;
  w.Reset();
  w.WriteI32(0x01020304);
  const uint32_t address = w.Address();
  EXPECT_EQ(w.GetPacket(), w.GetPacket());
  EXPECT_EQ(w.Length(), 4);
  w.Reset();
  EXPECT_EQ(w.Address(), address);
  EXPECT_EQ(w.Length(), 0);
  // Overwrites only the first of the four old bytes; 2, 3 and 4 must not reappear, because the
  // packet ends at the current length.
  w.WriteU8(9);
  EXPECT_EQ(w.GetPacket(), B({9}));
}

TEST(PacketWriter, WriterWithoutBlockTakesOneOnFirstAppend) {
  PacketWriter w;
  EXPECT_EQ(w.Capacity(), 0);
  EXPECT_EQ(w.GetPacket(), ByteBuffer());
  w.WriteI32(7);
  EXPECT_EQ(w.GetPacket(), B({0, 0, 0, 7}));
  // Twice the four bytes needed would be 8; a writer with no block starts at 2048 instead.
  EXPECT_EQ(w.Capacity(), 2048);
}

TEST(PacketWriter, AllocateAndFreeBuffer) {
  PacketWriter w;
  w.Allocate(16);
  EXPECT_EQ(w.Capacity(), 16);
  EXPECT_NE(w.Address(), 0u);
  w.Allocate(0);
  EXPECT_EQ(w.Capacity(), 0);
  EXPECT_EQ(w.Address(), 0u);
  w.Allocate(8);
  w.WriteI64(1);
  w.FreeBuffer();
  EXPECT_EQ(w.Length(), 0);
  EXPECT_EQ(w.Capacity(), 0);
  EXPECT_EQ(w.Address(), 0u);
}

TEST(PacketWriter, AttachedMemoryIsWrittenButNeverFreed) {
  uint8_t outside[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  {
    PacketWriter w;
    w.Attach(outside, sizeof outside);
    w.Reset();  // stays in the borrowed block
    w.WriteU16(0x0102);
    EXPECT_EQ(w.Address(), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(outside)));
    // Growing moves to an owned block and only drops the borrowed one.
    w.WriteI32(0x03040506);
    EXPECT_NE(w.Address(), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(outside)));
    // Two bytes written plus four more need 6, and twice that is 12.
    EXPECT_EQ(w.Capacity(), 12);
    EXPECT_EQ(w.GetPacket(), B({1, 2, 3, 4, 5, 6}));
  }
  EXPECT_EQ(outside[0], 1);
  EXPECT_EQ(outside[1], 2);
  // The i32 did not fit in the two bytes left, so none of it was written to the borrowed block
  // before the move.
  EXPECT_EQ(outside[2], 0xEE);
  {
    PacketWriter w;
    w.Attach(outside, sizeof outside);
    w.WriteU8(0x77);
    // The array lives on the stack, so passing it to a heap free would be undefined behaviour; the
    // writer may only forget it.
    w.FreeBuffer();
  }
  EXPECT_EQ(outside[0], 0x77);
}

TEST(PacketWriter, AttachWithoutMemoryWritesNothingThroughNull) {
  PacketWriter w;
  w.Attach(nullptr, 100);
  EXPECT_EQ(w.Capacity(), 0);
  w.WriteU8(1);  // takes a block of its own instead
  EXPECT_EQ(w.GetPacket(), B({1}));
}

TEST(PacketWriter, Bytes16RefusesWhatItsCountCannotHold) {
  PacketWriter w;
  w.Reset();
  // 65536 would wrap to 0 in a 16-bit count, so neither count nor bytes are appended. 65535 is the
  // largest size that fits.
  w.WriteBytesLen16(ByteBuffer(65536, 1));
  EXPECT_EQ(w.Length(), 0);
  w.WriteBytesLen16(ByteBuffer(65535, 1));
  EXPECT_EQ(w.Length(), 2 + 65535);
}

}  // namespace
