// The host's seven event pushes as the simulator sends them: for each kind
// its scenario step, its entry point and the fields of its packet in wire
// order, all from the plug-in's own table (events/event_pushes.h, under the
// names of the event records), and the simulator's names for the fields whose
// meaning it assigns (account, group, from, type, text, kind). A push step
// gives fields by either name; fields left out are 0 and the empty text:
//   push-group-message account=10001 group=123 from=456 text=ping
//
// The channel message push has no known layout: its step takes the packet as
// hex.
#pragma once

#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "events/event_pushes.h"
#include "values.h"
#include "words.h"

namespace hostsim {

struct PushField {
  const char* name;   // the record's field
  ValueKind wire;     // kI16, kI32, kI64 or kText32
  const char* alias;  // the simulator's name for it, or null
  bool widened;       // an i32 the record holds in 64 bits
};

struct PushKind {
  const char* step;    // "push-group-message"
  const char* entry;   // "群聊消息": the export's name without its prefix
  const char* record;  // "GroupMessageEvent", or null: no layout
  int count;
  PushField fields[14];  // wire order
};

namespace push {

struct Alias {
  const char* field;
  const char* alias;
};

constexpr ValueKind WireKind(EventWire wire) {
  switch (wire) {
    case EventWire::kI16: return ValueKind::kI16;
    case EventWire::kI32: return ValueKind::kI32;
    case EventWire::kI64: return ValueKind::kI64;
    case EventWire::kText32: break;
  }
  return ValueKind::kText32;
}

// The kind whose push decodes into `record` (null: the channel message), with
// the simulator's names; an alias of a field the record lacks does not compile.
constexpr PushKind Kind(const char* step, const char* record, std::initializer_list<Alias> aliases) {
  const EventPush* push = nullptr;
  for (const EventPush& p : kEventPushes) {
    if (record ? p.record && std::string_view(p.record) == record : !p.record) push = &p;
  }
  if (!push) throw "no push decodes into this record";
  PushKind kind{step, push->entry + kPushEntryPrefix.size(), push->record, static_cast<int>(push->fields.size()), {}};
  if (kind.count > static_cast<int>(std::size(kind.fields))) throw "more fields than a push kind holds";
  for (int i = 0; i < kind.count; ++i) {
    const EventFieldInfo& f = push->fields[i];
    kind.fields[i] = {f.name, WireKind(f.wire), nullptr, f.wire == EventWire::kI32 && f.held == EventHeld::k64};
  }
  for (const Alias& a : aliases) {
    bool found = false;
    for (int i = 0; i < kind.count; ++i) {
      if (std::string_view(kind.fields[i].name) == a.field) {
        kind.fields[i].alias = a.alias;
        found = true;
      }
    }
    if (!found) throw "an alias names a field the record lacks";
  }
  return kind;
}

inline constexpr PushKind kPushKinds[] = {
    Kind("push-friend-message", "FriendMessageEvent",
         {{"long1", "account"}, {"long2", "from"}, {"text1", "text"}}),
    Kind("push-group-message", "GroupMessageEvent",
         {{"long1", "account"}, {"long2", "group"}, {"long3", "from"}, {"text1", "text"}}),
    Kind("push-temp-message", "TempMessageEvent",
         {{"long1", "account"}, {"inner.kind", "kind"}, {"long2", "group"}, {"long3", "from"}, {"text1", "text"}}),
    Kind("push-group-event", "GroupEvent",
         {{"long1", "account"}, {"eventType", "type"}, {"long3", "from"}, {"long2", "group"}, {"text1", "text"}}),
    Kind("push-friend-event", "FriendEvent",
         {{"long1", "account"}, {"eventType", "type"}, {"long2", "from"}, {"text1", "text"}}),
    Kind("push-self-event", "SelfEvent", {{"long1", "account"}, {"eventType", "type"}, {"text1", "text"}}),
    Kind("push-channel-message", nullptr, {}),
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
