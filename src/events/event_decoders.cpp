#include "events/event_decoders.h"

#include "bridge/packet_reader.h"

namespace {

// Each push's bytes go into a reader of its own; if no block can be had the
// reader stays empty and the record all zeros.
void LoadEventPacket(std::string_view hex, PacketReader& reader) { reader.LoadHex(hex); }

}  // namespace

FriendMessageEvent DecodeFriendMessage(const char* hex, size_t size) {
  PacketReader r;
  LoadEventPacket(std::string_view(hex, size), r);
  FriendMessageEvent e;
  e.long1 = r.ReadI64();
  e.short1 = r.ReadI16();
  e.int1 = r.ReadI32();
  e.int2 = r.ReadI32();
  e.int3 = r.ReadI32();
  e.long2 = r.ReadI64();
  e.long3 = r.ReadI64();
  e.long4 = r.ReadI64();
  e.text1 = r.ReadText32();
  return e;
}

GroupMessageEvent DecodeGroupMessage(const char* hex, size_t size) {
  PacketReader r;
  LoadEventPacket(std::string_view(hex, size), r);
  GroupMessageEvent e;
  e.long1 = r.ReadI64();
  e.short1 = r.ReadI16();
  e.int1 = r.ReadI32();
  e.int2 = r.ReadI32();
  e.int3 = r.ReadI32();
  e.long2 = r.ReadI64();
  e.long3 = r.ReadI64();
  e.text1 = r.ReadText32();
  e.long4 = r.ReadI64();
  e.text2 = r.ReadText32();
  e.int4 = r.ReadI32();
  e.text3 = r.ReadText32();
  e.int5 = r.ReadI32();
  e.text4 = r.ReadText32();
  return e;
}

TempMessageEvent DecodeTempMessage(const char* hex, size_t size) {
  PacketReader r;
  LoadEventPacket(std::string_view(hex, size), r);
  TempMessageEvent e;
  e.long1 = r.ReadI64();
  e.inner.kind = r.ReadI32();
  e.inner.long1 = r.ReadI32();
  e.int1 = r.ReadI32();
  e.int2 = r.ReadI32();
  e.int3 = r.ReadI32();
  e.long2 = r.ReadI64();
  e.long3 = r.ReadI64();
  e.long4 = r.ReadI64();
  e.text1 = r.ReadText32();
  return e;
}

GroupEvent DecodeGroupEvent(const char* hex, size_t size) {
  PacketReader r;
  LoadEventPacket(std::string_view(hex, size), r);
  GroupEvent e;
  e.long1 = r.ReadI64();
  e.eventType = r.ReadI16();
  e.short2 = r.ReadI16();
  e.long3 = r.ReadI64();  // fourth on the wire
  e.int1 = r.ReadI32();
  e.int2 = r.ReadI32();
  e.int3 = r.ReadI32();
  e.long2 = r.ReadI64();
  e.long4 = r.ReadI64();
  e.long5 = r.ReadI64();
  e.text1 = r.ReadText32();
  return e;
}

FriendEvent DecodeFriendEvent(const char* hex, size_t size) {
  PacketReader r;
  LoadEventPacket(std::string_view(hex, size), r);
  FriendEvent e;
  e.long1 = r.ReadI64();
  e.eventType = r.ReadI16();
  e.short2 = r.ReadI16();
  e.int1 = r.ReadI32();
  e.int2 = r.ReadI32();
  e.int3 = r.ReadI32();
  e.long2 = r.ReadI64();
  e.long3 = r.ReadI64();
  e.long4 = r.ReadI64();
  e.long5 = r.ReadI64();
  e.text1 = r.ReadText32();
  return e;
}

SelfEvent DecodeSelfEvent(const char* hex, size_t size) {
  PacketReader r;
  LoadEventPacket(std::string_view(hex, size), r);
  SelfEvent e;
  e.long1 = r.ReadI64();
  e.eventType = r.ReadI16();
  e.text1 = r.ReadText32();
  return e;
}

FriendMessageEvent DecodeFriendMessage(const GbkText& hex) { return DecodeFriendMessage(hex.data(), hex.size()); }
GroupMessageEvent DecodeGroupMessage(const GbkText& hex) { return DecodeGroupMessage(hex.data(), hex.size()); }
TempMessageEvent DecodeTempMessage(const GbkText& hex) { return DecodeTempMessage(hex.data(), hex.size()); }
GroupEvent DecodeGroupEvent(const GbkText& hex) { return DecodeGroupEvent(hex.data(), hex.size()); }
FriendEvent DecodeFriendEvent(const GbkText& hex) { return DecodeFriendEvent(hex.data(), hex.size()); }
SelfEvent DecodeSelfEvent(const GbkText& hex) { return DecodeSelfEvent(hex.data(), hex.size()); }
