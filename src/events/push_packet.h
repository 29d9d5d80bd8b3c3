// A push's packet built from named fields by its packet table (event_layouts.h),
// for the stand-in hosts that send pushes (the kit's test host, the host
// simulator): a field is named by its member's name or its alias, may be
// given once, and every field left out is 0 or the empty text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "bridge/packet_value.h"
#include "events/event_layouts.h"

class PushPacket {
 public:
  // `owner` names the push in messages ("PushGroupMessage", "push-group-message").
  PushPacket(std::span<const EventFieldInfo> fields, std::string owner);

  // The place of the field `name` names, not given yet; -1 with a message
  // ("no field x; the fields of <owner>: long1 (account) ...", "x is given
  // twice") when there is none.
  int Find(std::string_view name, std::string& error) const;
  WireKind KindAt(int at) const { return fields_[at].wire; }
  // The value of the field at `at` (of its kind).
  void Give(int at, PacketValue value);

  ByteBuffer Packet() const;
  // The fields given, in wire order, each under its alias where it has one:
  // "account=10001 text=\"ping\"".
  std::string Shown() const;
  // What an error about a field says after it: "; the fields of <owner>: ...".
  std::string FieldList() const;

 private:
  std::span<const EventFieldInfo> fields_;
  std::string owner_;
  std::vector<PacketValue> values_;
};
