// The records the host's event pushes decode into: plain structs, read as
// they are.
//
// Field names give the field's kind and its place among the fields of that
// kind; eventType is the field a handler dispatches on. Which field comes
// where in a packet, its kind on the wire and how it is held (an i16
// sign-extended in 32 bits, so FF FF is -1; a text up to its first zero byte)
// is the table of each record in event_layouts.h. A fresh record is all zeros
// and empty texts, and so is whatever a short packet leaves unread.
#pragma once

#include <cstdint>

#include "base/bytes.h"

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
  GbkText text1;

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
  GbkText text1;
  int64_t long4 = 0;
  GbkText text2;
  int32_t int4 = 0;
  GbkText text3;
  int32_t int5 = 0;
  GbkText text4;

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
  GbkText text1;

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
  GbkText text1;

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
  GbkText text1;

  bool operator==(const FriendEvent&) const = default;
};

// Self event push.
struct SelfEvent {
  int64_t long1 = 0;
  int32_t eventType = 0;
  GbkText text1;

  bool operator==(const SelfEvent&) const = default;
};
