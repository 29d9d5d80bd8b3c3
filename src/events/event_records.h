// The records the host's event pushes decode into.
//
// Field names give the field's kind and its place among the fields of that
// kind; eventType is the field a handler dispatches on. Wire values are
// big-endian: every i16 is held sign-extended in 32 bits (FF FF is -1), every
// i32 in 32 bits unless noted, every i64 in 64 bits, and every text32 (an i32
// count, then the bytes) as text up to its first zero byte. A fresh record is
// all zeros and empty texts, and so is whatever a short packet leaves unread.
#pragma once

#include <cstdint>

#include "base/bytes.h"

// Friend message push; wire order is declaration order.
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

// Group message push; wire order is declaration order.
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

// The nested part of a temporary-session message: two i32 on the wire, the
// second widened to 64 bits (sign-extended).
struct TempMessageInner {
  int32_t kind = 0;
  int64_t long1 = 0;

  bool operator==(const TempMessageInner&) const = default;
};

// Temporary-session message push; wire order is declaration order, with the
// inner record read in place as the second item.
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

// Group event push. The packet carries long3 fourth:
//   long1 eventType short2 long3 int1 int2 int3 long2 long4 long5 text1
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

// Friend event push: the fields of GroupEvent, carried in declaration order.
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

// Self event push; wire order is declaration order.
struct SelfEvent {
  int64_t long1 = 0;
  int32_t eventType = 0;
  GbkText text1;

  bool operator==(const SelfEvent&) const = default;
};
