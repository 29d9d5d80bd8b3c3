// The records the host's event pushes decode into: plain structs, read as
// they are.
//
// Members are named as the host's packets name them: the field's kind and its
// place among the fields of that kind (long1, text1); eventType is the field
// a handler dispatches on. Where the host's meaning of a field is known, a
// member function of the record says it, one name for one meaning in every
// record: account() the robot account the push came to, group() the group,
// from() who sent or did it, text() the message or the event's text, type()
// the event's code, kind() the kind of a temporary session. The simulator's
// push steps and the test host's pushes name the fields so too. Which field comes
// where in a packet, its kind on the wire and how it is held (an i16
// sign-extended in 32 bits, so FF FF is -1; a text up to its first zero byte)
// is the table of each record in event_layouts.h. A fresh record is all zeros
// and empty texts, and so is whatever a short packet leaves unread.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "bridge/host_text.h"

// Friend message push.
struct FriendMessageEvent {
  int64_t long1 = 0;
  int32_t short1 = 0;
  int32_t int1 = 0;
  int32_t int2 = 0;
  int32_t int3 = 0;
  int64_t long2 = 0;
  int64_t long3 = 0;
  int64_t long4 = 0;
  HostText text1;

  // By meaning (event_layouts.h gives each its packet field):
  int64_t account() const { return long1; }
  int64_t from() const { return long2; }  // the friend
  const HostText& text() const { return text1; }

  bool operator==(const FriendMessageEvent&) const = default;
};

// Group message push.
struct GroupMessageEvent {
  int64_t long1 = 0;
  int32_t short1 = 0;
  int32_t int1 = 0;
  int32_t int2 = 0;
  int32_t int3 = 0;
  int64_t long2 = 0;
  int64_t long3 = 0;
  HostText text1;
  int64_t long4 = 0;
  HostText text2;
  int32_t int4 = 0;
  HostText text3;
  int32_t int5 = 0;
  HostText text4;

  // By meaning (event_layouts.h gives each its packet field):
  int64_t account() const { return long1; }
  int64_t group() const { return long2; }
  int64_t from() const { return long3; }  // the sender
  const HostText& text() const { return text1; }

  bool operator==(const GroupMessageEvent&) const = default;
};

// The nested part of a temporary-session message (its long1 is an i32 on the
// wire, widened).
struct TempMessageInner {
  int32_t kind = 0;
  int64_t long1 = 0;

  bool operator==(const TempMessageInner&) const = default;
};

// Temporary-session message push; the inner record is read in place.
struct TempMessageEvent {
  int64_t long1 = 0;
  TempMessageInner inner;
  int32_t int1 = 0;
  int32_t int2 = 0;
  int32_t int3 = 0;
  int64_t long2 = 0;
  int64_t long3 = 0;
  int64_t long4 = 0;
  HostText text1;

  // By meaning (event_layouts.h gives each its packet field):
  int64_t account() const { return long1; }
  int32_t kind() const { return inner.kind; }
  int64_t group() const { return long2; }  // the group the session came through
  int64_t from() const { return long3; }
  const HostText& text() const { return text1; }

  bool operator==(const TempMessageEvent&) const = default;
};

// Group event push; its packet carries the fields in another order than
// FriendEvent's.
struct GroupEvent {
  int64_t long1 = 0;
  int32_t eventType = 0;
  int32_t short2 = 0;
  int32_t int1 = 0;
  int32_t int2 = 0;
  int32_t int3 = 0;
  int64_t long2 = 0;
  int64_t long3 = 0;
  int64_t long4 = 0;
  int64_t long5 = 0;
  HostText text1;

  // By meaning (event_layouts.h gives each its packet field):
  int64_t account() const { return long1; }
  int32_t type() const { return eventType; }
  int64_t group() const { return long2; }
  int64_t from() const { return long3; }  // fourth on the wire
  const HostText& text() const { return text1; }

  bool operator==(const GroupEvent&) const = default;
};

// Friend event push: the fields of GroupEvent.
struct FriendEvent {
  int64_t long1 = 0;
  int32_t eventType = 0;
  int32_t short2 = 0;
  int32_t int1 = 0;
  int32_t int2 = 0;
  int32_t int3 = 0;
  int64_t long2 = 0;
  int64_t long3 = 0;
  int64_t long4 = 0;
  int64_t long5 = 0;
  HostText text1;

  // By meaning (event_layouts.h gives each its packet field):
  int64_t account() const { return long1; }
  int32_t type() const { return eventType; }
  int64_t from() const { return long2; }
  const HostText& text() const { return text1; }

  bool operator==(const FriendEvent&) const = default;
};

// Self event push.
struct SelfEvent {
  int64_t long1 = 0;
  int32_t eventType = 0;
  HostText text1;

  // By meaning (event_layouts.h gives each its packet field):
  int64_t account() const { return long1; }
  int32_t type() const { return eventType; }
  const HostText& text() const { return text1; }

  bool operator==(const SelfEvent&) const = default;
};
