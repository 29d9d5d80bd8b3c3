// The host's event pushes as data, one row per row of the push list
// (event_push_list.h), in export order: each export's name (GBK), its
// ordinal, the library function behind it, the record its packet decodes
// into and the packet's fields in wire order (event_layouts.h). The host
// simulator and the tests read them here.
#pragma once

#include <span>
#include <string_view>

#include "events/event_layouts.h"
#include "events/event_push_list.h"

struct EventPush {
  const char* entry;     // "_推送群聊消息"
  int ordinal;           // its place in the export table
  const char* function;  // "PushGroupMessage": the library's function the export names
  const char* record;    // "GroupMessageEvent"; null: the packet has no known layout
  std::span<const EventFieldInfo> fields;
};

#define NEREVO_RECORD_PUSH_ROW(ordinal, Name, entry, Record) \
  {entry, ordinal, "Push" #Name, #Record, kEventFieldList<Record>},
#define NEREVO_PACKET_PUSH_ROW(ordinal, Name, entry) {entry, ordinal, "Push" #Name, nullptr, {}},
inline constexpr EventPush kEventPushes[] = {NEREVO_EVENT_PUSHES(NEREVO_RECORD_PUSH_ROW, NEREVO_PACKET_PUSH_ROW)};
#undef NEREVO_RECORD_PUSH_ROW
#undef NEREVO_PACKET_PUSH_ROW

// What every push entry's name begins with; the rest names its kind
// ("群聊消息").
inline constexpr std::string_view kPushEntryPrefix = "_推送";

constexpr std::string_view PushKindName(const EventPush& push) {
  return std::string_view(push.entry).substr(kPushEntryPrefix.size());
}

// Every entry named as the host names them; the ordinals of the pushes apart
// from each other and from the other exports' (1 to 4 and 12).
static_assert([] {
  for (const EventPush& p : kEventPushes) {
    if (!std::string_view(p.entry).starts_with(kPushEntryPrefix)) return false;
    if (p.ordinal < 5 || p.ordinal == 12) return false;
    for (const EventPush& q : kEventPushes) {
      if (&q != &p && q.ordinal == p.ordinal) return false;
    }
  }
  return true;
}());

// Every name of a record's fields, alias or not, names one field only.
#define NEREVO_RECORD_FIELD_NAMES(ordinal, Name, entry, Record) &&EveryFieldNameIsOne<Record>()
#define NEREVO_PACKET_FIELD_NAMES(ordinal, Name, entry)
static_assert(true NEREVO_EVENT_PUSHES(NEREVO_RECORD_FIELD_NAMES, NEREVO_PACKET_FIELD_NAMES));
#undef NEREVO_RECORD_FIELD_NAMES
#undef NEREVO_PACKET_FIELD_NAMES
