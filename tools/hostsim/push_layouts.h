// The host's seven event pushes as the simulator sends them: for each kind
// its scenario step, its entry point and the fields of its packet in wire
// order, under the names of the plug-in's event records (events/
// event_records.h). A push step gives fields by those names or by the
// simulator's names for the ones whose meaning it assigns (account, group,
// from, type, text, kind); fields left out are 0 and the empty text:
//   push-group-message account=10001 group=123 from=456 text=ping
//
// Wire kinds: i16, i32, i64 (big-endian) and text32 (i32 byte count, then the
// GBK bytes). The channel message push has no known layout: its step takes
// the packet as hex.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "values.h"
#include "words.h"

namespace hostsim {

struct PushField {
  const char* name;   // the record's field
  ValueKind wire;     // kI16, kI32, kI64 or kText32
  const char* alias;  // the simulator's name for it, or null
};

struct PushKind {
  const char* step;    // "push-group-message"
  const char* entry;   // "群聊消息": the export is "_推送" + entry
  const char* record;  // "GroupMessageEvent", or null: no layout
  int count;
  PushField fields[14];  // wire order
};

namespace push {
constexpr ValueKind S = ValueKind::kI16, I = ValueKind::kI32, L = ValueKind::kI64, T = ValueKind::kText32;

inline constexpr PushKind kPushKinds[] = {
    {"push-friend-message", "好友消息", "FriendMessageEvent", 9,
     {{"long1", L, "account"}, {"short1", S, nullptr}, {"int1", I, nullptr}, {"int2", I, nullptr},
      {"int3", I, nullptr}, {"long2", L, "from"}, {"long3", L, nullptr}, {"long4", L, nullptr},
      {"text1", T, "text"}}},
    {"push-group-message", "群聊消息", "GroupMessageEvent", 14,
     {{"long1", L, "account"}, {"short1", S, nullptr}, {"int1", I, nullptr}, {"int2", I, nullptr},
      {"int3", I, nullptr}, {"long2", L, "group"}, {"long3", L, "from"}, {"text1", T, "text"},
      {"long4", L, nullptr}, {"text2", T, nullptr}, {"int4", I, nullptr}, {"text3", T, nullptr},
      {"int5", I, nullptr}, {"text4", T, nullptr}}},
    {"push-temp-message", "临时消息", "TempMessageEvent", 10,
     {{"long1", L, "account"}, {"inner.kind", I, "kind"}, {"inner.long1", I, nullptr}, {"int1", I, nullptr},
      {"int2", I, nullptr}, {"int3", I, nullptr}, {"long2", L, "group"}, {"long3", L, "from"},
      {"long4", L, nullptr}, {"text1", T, "text"}}},
    {"push-group-event", "群聊事件", "GroupEvent", 11,
     {{"long1", L, "account"}, {"eventType", S, "type"}, {"short2", S, nullptr}, {"long3", L, "from"},
      {"int1", I, nullptr}, {"int2", I, nullptr}, {"int3", I, nullptr}, {"long2", L, "group"},
      {"long4", L, nullptr}, {"long5", L, nullptr}, {"text1", T, "text"}}},
    {"push-friend-event", "好友事件", "FriendEvent", 11,
     {{"long1", L, "account"}, {"eventType", S, "type"}, {"short2", S, nullptr}, {"int1", I, nullptr},
      {"int2", I, nullptr}, {"int3", I, nullptr}, {"long2", L, "from"}, {"long3", L, nullptr},
      {"long4", L, nullptr}, {"long5", L, nullptr}, {"text1", T, "text"}}},
    {"push-self-event", "自身事件", "SelfEvent", 3,
     {{"long1", L, "account"}, {"eventType", S, "type"}, {"text1", T, "text"}}},
    {"push-channel-message", "频道消息", nullptr, 0, {}},
};
}  // namespace push

using push::kPushKinds;

const PushKind* FindPushKind(std::string_view step);

// The packet of a push from its field=value words (split with pairs on),
// and the fields as given, for printing. False with a message naming the
// field and listing the kind's fields.
bool EncodePush(const PushKind& kind, const std::vector<Word>& words, ByteBuffer& packet, std::string& shown,
                std::string& error);

// "long1 (account) short1 int1 ...": the fields of a kind, for messages.
std::string PushFieldList(const PushKind& kind);

}  // namespace hostsim
