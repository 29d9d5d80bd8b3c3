// The host's seven event pushes, in the order of their exports (ordinals 5
// to 11): each export's name (GBK), the library function behind it, the
// record its packet decodes into and the packet's fields in wire order
// (event_layouts.h). The one place these names are written: the shell's
// entries, the export tables (the build reads the rows below to write them),
// the host simulator and the tests take them from here.
#pragma once

#include <span>
#include <string_view>

#include "events/event_layouts.h"

struct EventPush {
  const char* entry;     // "_推送群聊消息"
  const char* function;  // "PushGroupMessage": the library's function the export names
  const char* record;    // "GroupMessageEvent"; null: the packet has no known layout
  std::span<const EventFieldInfo> fields;
};

// One row per line, as the build reads them: {"<entry>", "<function>", ...
inline constexpr EventPush kEventPushes[] = {
    {"_推送好友事件", "PushFriendEvent", "FriendEvent", kEventFieldList<FriendEvent>},
    {"_推送好友消息", "PushFriendMessage", "FriendMessageEvent", kEventFieldList<FriendMessageEvent>},
    {"_推送临时消息", "PushTempMessage", "TempMessageEvent", kEventFieldList<TempMessageEvent>},
    {"_推送频道消息", "PushChannelMessage", nullptr, {}},
    {"_推送群聊事件", "PushGroupEvent", "GroupEvent", kEventFieldList<GroupEvent>},
    {"_推送群聊消息", "PushGroupMessage", "GroupMessageEvent", kEventFieldList<GroupMessageEvent>},
    {"_推送自身事件", "PushSelfEvent", "SelfEvent", kEventFieldList<SelfEvent>},
};

// What every push entry's name begins with; the rest names its kind
// ("群聊消息").
inline constexpr std::string_view kPushEntryPrefix = "_推送";

constexpr std::string_view PushKindName(const EventPush& push) {
  return std::string_view(push.entry).substr(kPushEntryPrefix.size());
}

static_assert([] {
  for (const EventPush& p : kEventPushes) {
    if (!std::string_view(p.entry).starts_with(kPushEntryPrefix)) return false;
  }
  return true;
}());
