// Event decoders: each of the six records decoded from the same push text
// against a decoding written from the record tables: the wire order of each
// record's fields, i16 sign-extended, the inner i32 of a temporary-session
// message widened to 64 bits, text32 counts that do not fit giving the empty
// text. The text is either the canonical hex of the input's bytes or the
// input itself taken as text.
#include <fuzzer/FuzzedDataProvider.h>

#include "bridge/hex_text.h"
#include "events/event_decoders.h"
#include "fuzz_check.h"
#include "reference/hex_model.h"
#include "reference/packet_model.h"

namespace {

using reference::Cursor;

int64_t I64(Cursor& c) { return c.Signed(8); }
int32_t I32(Cursor& c) { return static_cast<int32_t>(c.Signed(4)); }
int32_t I16(Cursor& c) { return static_cast<int32_t>(c.Signed(2)); }

// The fields friend and group messages begin with.
template <typename Message>
Message MessageHead(Cursor& c) {
  Message e;
  e.long1 = I64(c);
  e.short1 = I16(c);
  e.int1 = I32(c);
  e.int2 = I32(c);
  e.int3 = I32(c);
  e.long2 = I64(c);
  e.long3 = I64(c);
  return e;
}

FriendMessageEvent FriendMessage(Cursor c) {
  FriendMessageEvent e = MessageHead<FriendMessageEvent>(c);
  e.long4 = I64(c);
  e.text1 = c.Text32();
  return e;
}

GroupMessageEvent GroupMessage(Cursor c) {
  GroupMessageEvent e = MessageHead<GroupMessageEvent>(c);
  e.text1 = c.Text32();
  e.long4 = I64(c);
  e.text2 = c.Text32();
  e.int4 = I32(c);
  e.text3 = c.Text32();
  e.int5 = I32(c);
  e.text4 = c.Text32();
  return e;
}

TempMessageEvent TempMessage(Cursor c) {
  TempMessageEvent e;
  e.long1 = I64(c);
  e.inner.kind = I32(c);
  e.inner.long1 = I32(c);  // widened, sign-extended
  e.int1 = I32(c);
  e.int2 = I32(c);
  e.int3 = I32(c);
  e.long2 = I64(c);
  e.long3 = I64(c);
  e.long4 = I64(c);
  e.text1 = c.Text32();
  return e;
}

// Group and friend events share their fields; the wire order differs.
template <typename Event>
Event FieldsInWireOrder(Cursor c, bool group) {
  Event e;
  e.long1 = I64(c);
  e.eventType = I16(c);
  e.short2 = I16(c);
  if (group) e.long3 = I64(c);
  e.int1 = I32(c);
  e.int2 = I32(c);
  e.int3 = I32(c);
  e.long2 = I64(c);
  if (!group) e.long3 = I64(c);
  e.long4 = I64(c);
  e.long5 = I64(c);
  e.text1 = c.Text32();
  return e;
}

SelfEvent Self(Cursor c) {
  SelfEvent e;
  e.long1 = I64(c);
  e.eventType = I16(c);
  e.text1 = c.Text32();
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const bool raw_text = in.ConsumeIntegralInRange<int>(0, 7) == 0;
  const ByteBuffer rest = in.ConsumeRemainingBytes<uint8_t>();
  const GbkText text = raw_text ? GbkText(rest.begin(), rest.end()) : BytesToHexText(rest);
  const Cursor packet(reference::DecodeHex(text));

  FUZZ_CHECK(DecodeEvent<FriendMessageEvent>(text) == FriendMessage(packet));
  FUZZ_CHECK(DecodeEvent<GroupMessageEvent>(text) == GroupMessage(packet));
  FUZZ_CHECK(DecodeEvent<TempMessageEvent>(text) == TempMessage(packet));
  FUZZ_CHECK(DecodeEvent<GroupEvent>(text) == FieldsInWireOrder<GroupEvent>(packet, true));
  FUZZ_CHECK(DecodeEvent<FriendEvent>(text) == FieldsInWireOrder<FriendEvent>(packet, false));
  FUZZ_CHECK(DecodeEvent<SelfEvent>(text) == Self(packet));
  return 0;
}
