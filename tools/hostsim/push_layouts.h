// The host's event pushes as the simulator sends them: for each kind its
// scenario step, its entry point and the fields of its packet in wire order,
// all from the plug-in's own table (events/event_pushes.h, under the
// names of the event records and, for the fields whose meaning is known, the
// table's second names: account, group, from, type, text, kind). A push step
// gives fields by either name; fields left out are 0 and the empty text:
//   push-group-message account=10001 group=123 from=456 text=ping
//
// The channel message push has no known layout: its step takes the packet as
// hex.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "events/event_pushes.h"
#include "words.h"

namespace hostsim {

// One push step, for each push of the plug-in's table in export order: the
// step's name is the push's ("PushGroupMessage": push-group-message).
struct PushStep {
  std::string step;    // "push-group-message"
  const char* entry;   // "群聊消息": the export's name without its prefix
  const char* record;  // "GroupMessageEvent", or null: no layout
  std::span<const EventFieldInfo> fields;  // wire order
};

const std::vector<PushStep>& PushSteps();
const PushStep* FindPushStep(std::string_view step);

// The packet of a push from its field=value words (split with pairs on),
// and the fields as given, for printing. False with a message naming the
// field and listing the kind's fields.
bool EncodePush(const PushStep& kind, const std::vector<Word>& words, ByteBuffer& packet, std::string& shown,
                std::string& error);

}  // namespace hostsim
