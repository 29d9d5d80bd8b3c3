#include "events/event_decoders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bridge/hex_text.h"
#include "bridge/packet_writer.h"

namespace {

// An event packet as the host would push it: built with the writer, sent as
// hex text.
GbkText Push(const std::function<void(PacketWriter&)>& build) {
  PacketWriter w;
  w.Reset();
  build(w);
  return BytesToHexText(w.GetPacket());
}

TEST(EventDecoders, FriendMessageInDeclarationOrder) {
  const FriendMessageEvent e = DecodeEvent<FriendMessageEvent>(Push([](PacketWriter& w) {
    w.WriteI64(10001);
    w.WriteU16(0xFFFF);
    w.WriteI32(1);
    w.WriteI32(-2);
    w.WriteI32(3);
    w.WriteI64(4);
    w.WriteI64(-5);
    w.WriteI64(6);
    w.WriteText32("你好");
  }));
  EXPECT_EQ(e.long1, 10001);
  EXPECT_EQ(e.short1, -1);
  EXPECT_EQ(e.int1, 1);
  EXPECT_EQ(e.int2, -2);
  EXPECT_EQ(e.int3, 3);
  EXPECT_EQ(e.long2, 4);
  EXPECT_EQ(e.long3, -5);
  EXPECT_EQ(e.long4, 6);
  EXPECT_EQ(e.text1, "你好");
}

TEST(EventDecoders, GroupMessageReadsLaterFieldsRightAfterEachText) {
  const GroupMessageEvent e = DecodeEvent<GroupMessageEvent>(Push([](PacketWriter& w) {
    w.WriteI64(1);
    w.WriteU16(3000);
    w.WriteI32(2);
    w.WriteI32(3);
    w.WriteI32(4);
    w.WriteI64(5);
    w.WriteI64(6);
    w.WriteText32("one");
    w.WriteI64(7);
    w.WriteText32("");
    w.WriteI32(8);
    w.WriteText32("three");
    w.WriteI32(-9);
    w.WriteText32("four");
  }));
  GroupMessageEvent expected;
  expected.long1 = 1;
  expected.short1 = 3000;
  expected.int1 = 2;
  expected.int2 = 3;
  expected.int3 = 4;
  expected.long2 = 5;
  expected.long3 = 6;
  expected.text1 = "one";
  expected.long4 = 7;
  expected.int4 = 8;
  expected.text3 = "three";
  expected.int5 = -9;
  expected.text4 = "four";
  EXPECT_EQ(e, expected);
}

TEST(EventDecoders, TempMessageWidensTheInnerNumber) {
  const TempMessageEvent e = DecodeEvent<TempMessageEvent>(Push([](PacketWriter& w) {
    w.WriteI64(42);
    w.WriteI32(2);
    w.WriteU32(0xFFFFFFFF);
    w.WriteI32(3);
    w.WriteI32(4);
    w.WriteI32(5);
    w.WriteI64(6);
    w.WriteI64(7);
    w.WriteI64(8);
    w.WriteText32("hi");
  }));
  EXPECT_EQ(e.long1, 42);
  EXPECT_EQ(e.inner.kind, 2);
  EXPECT_EQ(e.inner.long1, int64_t{-1});
  EXPECT_EQ(e.int1, 3);
  EXPECT_EQ(e.int2, 4);
  EXPECT_EQ(e.int3, 5);
  EXPECT_EQ(e.long2, 6);
  EXPECT_EQ(e.long3, 7);
  EXPECT_EQ(e.long4, 8);
  EXPECT_EQ(e.text1, "hi");
}

// The same eleven values pushed as a group event and as a friend event.
void WriteElevenValues(PacketWriter& w) {
  w.WriteI64(1);          // 1
  w.WriteU16(3014);       // 2
  w.WriteU16(0xFFFF);     // 3
  w.WriteI64(5);          // 4: i64 in a group event, int1 and int2 in a friend event
  w.WriteI32(11);         // 5
  w.WriteI32(12);         // 6
  w.WriteI32(13);         // 7 (with 8, one i64 of a friend event)
  w.WriteI64(7);          // 8
  w.WriteI64(8);          // 9
  w.WriteI64(9);          // 10
  w.WriteText32("t");     // 11
}

TEST(EventDecoders, GroupEventCarriesLong3Fourth) {
  const GroupEvent e = DecodeEvent<GroupEvent>(Push(WriteElevenValues));
  EXPECT_EQ(e.long1, 1);
  EXPECT_EQ(e.eventType, 3014);
  EXPECT_EQ(e.short2, -1);
  EXPECT_EQ(e.long3, 5);
  EXPECT_EQ(e.int1, 11);
  EXPECT_EQ(e.int2, 12);
  EXPECT_EQ(e.int3, 13);
  EXPECT_EQ(e.long2, 7);
  EXPECT_EQ(e.long4, 8);
  EXPECT_EQ(e.long5, 9);
  EXPECT_EQ(e.text1, "t");
}

TEST(EventDecoders, FriendEventCarriesLong2SeventhAndLong3Eighth) {
  const FriendEvent e = DecodeEvent<FriendEvent>(Push([](PacketWriter& w) {
    w.WriteI64(1);
    w.WriteU16(2005);
    w.WriteU16(3000);
    w.WriteI32(-4);
    w.WriteI32(5);
    w.WriteI32(6);
    w.WriteI64(7);   // seventh
    w.WriteI64(8);   // eighth
    w.WriteI64(9);
    w.WriteI64(10);
    w.WriteText32("t");
  }));
  FriendEvent expected;
  expected.long1 = 1;
  expected.eventType = 2005;
  expected.short2 = 3000;
  expected.int1 = -4;
  expected.int2 = 5;
  expected.int3 = 6;
  expected.long2 = 7;
  expected.long3 = 8;
  expected.long4 = 9;
  expected.long5 = 10;
  expected.text1 = "t";
  EXPECT_EQ(e, expected);
}

TEST(EventDecoders, SelfEvent) {
  const SelfEvent e = DecodeEvent<SelfEvent>(Push([](PacketWriter& w) {
    w.WriteI64(-7);
    w.WriteU16(1);
    w.WriteText32("self");
  }));
  EXPECT_EQ(e.long1, -7);
  EXPECT_EQ(e.eventType, 1);
  EXPECT_EQ(e.text1, "self");
}

// Text where it lies is read for exactly its size: what follows is not part
// of the push, and a packet too large for the reader's own block decodes the
// same way.
TEST(EventDecoders, InPlaceTextIsReadForItsSizeOnly) {
  const GbkText self = Push([](PacketWriter& w) {
    w.WriteI64(-7);
    w.WriteU16(1);
    w.WriteText32("self");
  });
  const GbkText followed = self + " 00 00 00 00 00 00 00 05 41 42 43 44 45";
  EXPECT_EQ(DecodeEvent<SelfEvent>(followed.data(), self.size()), DecodeEvent<SelfEvent>(self));
  EXPECT_EQ(DecodeEvent<SelfEvent>(followed.data(), self.size()).text1, "self");
  EXPECT_EQ(DecodeEvent<SelfEvent>(followed.data(), 0), SelfEvent());

  const GbkText long_text(3000, 'x');
  const GbkText large = Push([&](PacketWriter& w) {
    w.WriteI64(1);
    w.WriteU16(2);
    w.WriteText32(long_text);
  });
  EXPECT_EQ(DecodeEvent<SelfEvent>(large.data(), large.size()).text1, long_text);
}

TEST(EventDecoders, Text32CountsDecideWhereTheNextFieldStarts) {
  struct Case {
    const char* name;
    ByteBuffer text1;  // the bytes pushed as text1, count included
    GbkText expected;
    int64_t long4;  // read from the eight bytes after them
  };
  const ByteBuffer after = {0, 0, 0, 0, 0, 0, 0, 0x2A};
  const Case cases[] = {
      {"count 0 takes four bytes", {0, 0, 0, 0}, "", 0x2A},
      {"count 5 takes nine bytes and ends at the zero", {0, 0, 0, 5, 0x41, 0x42, 0x00, 0x43, 0x44}, "AB", 0x2A},
      {"negative count: empty, next field after the count", {0xFF, 0xFF, 0xFF, 0xFF}, "", 0x2A},
      {"count near 2^31: empty, next field after the count", {0x7F, 0xFF, 0xFF, 0xFF}, "", 0x2A},
      // Too large for what remains: the eight bytes meant for long4 are not
      // taken as text, and long4 is read from them.
      {"count 9 with 8 left", {0, 0, 0, 9}, "", 0x2A},
      // A wrong count shifts every later field.
      {"count one short", {0, 0, 0, 1, 0x41, 0x42}, "A", 0x4200000000000000},
  };
  for (const Case& c : cases) {
    const GroupMessageEvent e = DecodeEvent<GroupMessageEvent>(Push([&](PacketWriter& w) {
      w.WriteBytes(ByteBuffer(8 + 2 + 12 + 16, 0));
      w.WriteBytes(c.text1);
      w.WriteBytes(after);
    }));
    EXPECT_EQ(e.text1, c.expected) << c.name;
    EXPECT_EQ(e.long4, c.long4) << c.name;
  }
}

TEST(EventDecoders, TextsThatCarryNoPacketGiveEmptyRecords) {
  const GbkText kTexts[] = {"", "ABC", "ZZ", "0", "00 0", "\xA1\xA1", "AB\nCD"};
  for (const GbkText& text : kTexts) {
    EXPECT_EQ(DecodeEvent<FriendMessageEvent>(text), FriendMessageEvent()) << text;
    EXPECT_EQ(DecodeEvent<GroupMessageEvent>(text), GroupMessageEvent()) << text;
    EXPECT_EQ(DecodeEvent<TempMessageEvent>(text), TempMessageEvent()) << text;
    EXPECT_EQ(DecodeEvent<GroupEvent>(text), GroupEvent()) << text;
    EXPECT_EQ(DecodeEvent<FriendEvent>(text), FriendEvent()) << text;
    EXPECT_EQ(DecodeEvent<SelfEvent>(text), SelfEvent()) << text;
  }
}

TEST(EventDecoders, ShortPacketLeavesLaterFieldsZero) {
  // long1 and three bytes of the i16/i32 that follow.
  const GbkText text = "00 00 00 00 00 00 00 2A FF FF 01";
  SelfEvent self;
  self.long1 = 42;
  self.eventType = -1;
  EXPECT_EQ(DecodeEvent<SelfEvent>(text), self);
  FriendMessageEvent message;
  message.long1 = 42;
  message.short1 = -1;
  EXPECT_EQ(DecodeEvent<FriendMessageEvent>(text), message);
  TempMessageEvent temp;
  temp.long1 = 42;
  EXPECT_EQ(DecodeEvent<TempMessageEvent>(text), temp);
  // A short read leaves the cursor, so a narrower later field may still find
  // its bytes: two bytes are too few for long1 but make short1.
  FriendMessageEvent two;
  two.short1 = -2;
  EXPECT_EQ(DecodeEvent<FriendMessageEvent>("FF FE"), two);
}

// Decoded into storage used before: the record is the same as a fresh
// decode gives, whatever earlier, longer pushes left in it.
TEST(EventDecoders, IntoKeptStorageLeavesNothingOfEarlierPushes) {
  const GbkText full = Push([](PacketWriter& w) {
    w.WriteI64(1);
    w.WriteU16(3000);
    for (int i = 0; i < 3; ++i) w.WriteI32(7);
    w.WriteI64(2);
    w.WriteI64(3);
    w.WriteText32(std::string(300, 'a'));
    w.WriteI64(4);
    w.WriteText32(std::string(40, 'b'));
    w.WriteI32(5);
    w.WriteText32("c");
    w.WriteI32(6);
    w.WriteText32(std::string(2000, 'd'));
  });
  std::vector<GbkText> texts = {full, "", "ABC", "00 00 00 00 00 00 00 2A FF FF 01", "FF FE"};
  for (size_t cut = 3; cut < full.size(); cut += 60) texts.push_back(full.substr(0, cut));
  PushScratch scratch;
  for (const GbkText& text : texts) {
    for (const GbkText& before : {full, GbkText()}) {
      DecodeInto<FriendMessageEvent>(before, scratch);
      EXPECT_EQ(DecodeInto<FriendMessageEvent>(text, scratch), DecodeEvent<FriendMessageEvent>(text)) << text;
      DecodeInto<GroupMessageEvent>(before, scratch);
      EXPECT_EQ(DecodeInto<GroupMessageEvent>(text, scratch), DecodeEvent<GroupMessageEvent>(text)) << text;
      DecodeInto<TempMessageEvent>(before, scratch);
      EXPECT_EQ(DecodeInto<TempMessageEvent>(text, scratch), DecodeEvent<TempMessageEvent>(text)) << text;
      DecodeInto<GroupEvent>(before, scratch);
      EXPECT_EQ(DecodeInto<GroupEvent>(text, scratch), DecodeEvent<GroupEvent>(text)) << text;
      DecodeInto<FriendEvent>(before, scratch);
      EXPECT_EQ(DecodeInto<FriendEvent>(text, scratch), DecodeEvent<FriendEvent>(text)) << text;
      DecodeInto<SelfEvent>(before, scratch);
      EXPECT_EQ(DecodeInto<SelfEvent>(text, scratch), DecodeEvent<SelfEvent>(text)) << text;
    }
  }
}

// What a scratch holds is counted, and trimming over the bound leaves
// nothing, under it everything.
TEST(EventDecoders, KeptStorageIsCountedAndTrimmed) {
  const GbkText big = Push([](PacketWriter& w) {
    w.WriteI64(1);
    w.WriteU16(2);
    for (int i = 0; i < 3; ++i) w.WriteI32(0);
    w.WriteI64(3);
    w.WriteI64(4);
    w.WriteText32(std::string(5000, 'x'));
  });
  PushScratch scratch;
  EXPECT_EQ(scratch.HeldBytes(), 0u);
  EXPECT_EQ(DecodeInto<GroupMessageEvent>(big, scratch).text1.ByteLength(), 5000u);
  const size_t held = scratch.HeldBytes();
  EXPECT_GE(held, HexBytesBound(big.size()) + 5000);
  scratch.Trim(held);
  EXPECT_EQ(scratch.HeldBytes(), held);
  scratch.Trim(held - 1);
  EXPECT_EQ(scratch.HeldBytes(), 0u);
  EXPECT_TRUE(DecodeInto<GroupMessageEvent>(big, scratch).text1 == std::string(5000, 'x'));
}

}  // namespace
