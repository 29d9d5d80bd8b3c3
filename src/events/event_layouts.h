// The packets of the host's event pushes, one table per record: each field's
// name, its kind on the wire and the record member that holds it, in wire
// order, and for the fields whose meaning is known a second name that says it
// (account, group, from, type, text, kind). The decoders (event_decoders.cpp)
// read a packet by its table, the host simulator and the test host build
// pushes by it, and kEventFieldList gives the same fields to code that reads
// them at run time (names and kinds, no members). Plain constexpr data:
// portable code reads it as it is.
//
// Wire kinds (bridge/wire_kind.h): i16, i32, i64 and text32. Held as: an i16 sign-extended in 32 bits; an i32 in 32 bits, or
// sign-extended in 64 where its member is 64-bit (a temporary message's
// inner.long1); an i64 in 64 bits; a text32 as text up to its first zero byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "base/bytes.h"
#include "bridge/wire_kind.h"
#include "events/event_records.h"

// A field held by a member of the record.
template <WireKind W, typename Record, typename Held>
struct EventField {
  static constexpr WireKind wire = W;
  using held_type = Held;
  const char* name;  // "long3"
  Held Record::* member;
  const char* alias;  // "from": what the field means; null where that is not known
  constexpr Held& In(Record& r) const { return r.*member; }
};

// A field held by a member of a record nested in the record (a temporary
// message's inner).
template <WireKind W, typename Record, typename Part, typename Held>
struct NestedEventField {
  static constexpr WireKind wire = W;
  using held_type = Held;
  const char* name;  // "inner.kind"
  Part Record::* part;
  Held Part::* member;
  const char* alias;
  constexpr Held& In(Record& r) const { return (r.*part).*member; }
};

namespace event_layouts {

template <typename R>
constexpr auto I16(const char* name, int32_t R::* m, const char* alias = nullptr) {
  return EventField<WireKind::kI16, R, int32_t>{name, m, alias};
}
template <typename R, typename Held>
  requires std::is_same_v<Held, int32_t> || std::is_same_v<Held, int64_t>  // 64: widened
constexpr auto I32(const char* name, Held R::* m, const char* alias = nullptr) {
  return EventField<WireKind::kI32, R, Held>{name, m, alias};
}
template <typename R, typename Part, typename Held>
  requires std::is_same_v<Held, int32_t> || std::is_same_v<Held, int64_t>
constexpr auto I32(const char* name, Part R::* part, Held Part::* m, const char* alias = nullptr) {
  return NestedEventField<WireKind::kI32, R, Part, Held>{name, part, m, alias};
}
template <typename R>
constexpr auto I64(const char* name, int64_t R::* m, const char* alias = nullptr) {
  return EventField<WireKind::kI64, R, int64_t>{name, m, alias};
}
template <typename R>
constexpr auto Text32(const char* name, HostText R::* m, const char* alias = nullptr) {
  return EventField<WireKind::kText32, R, HostText>{name, m, alias};
}

using F = FriendMessageEvent;
inline constexpr auto kFriendMessage = std::tuple{
    I64("long1", &F::long1, "account"),
    I16("short1", &F::short1),
    I32("int1", &F::int1),
    I32("int2", &F::int2),
    I32("int3", &F::int3),
    I64("long2", &F::long2, "from"),
    I64("long3", &F::long3),
    I64("long4", &F::long4),
    Text32("text1", &F::text1, "text"),
};

using G = GroupMessageEvent;
inline constexpr auto kGroupMessage = std::tuple{
    I64("long1", &G::long1, "account"),
    I16("short1", &G::short1),
    I32("int1", &G::int1),
    I32("int2", &G::int2),
    I32("int3", &G::int3),
    I64("long2", &G::long2, "group"),
    I64("long3", &G::long3, "from"),
    Text32("text1", &G::text1, "text"),
    I64("long4", &G::long4),
    Text32("text2", &G::text2),
    I32("int4", &G::int4),
    Text32("text3", &G::text3),
    I32("int5", &G::int5),
    Text32("text4", &G::text4),
};

using T = TempMessageEvent;
using TI = TempMessageInner;
inline constexpr auto kTempMessage = std::tuple{
    I64("long1", &T::long1, "account"),
    I32("inner.kind", &T::inner, &TI::kind, "kind"),
    I32("inner.long1", &T::inner, &TI::long1),  // widened to 64 bits
    I32("int1", &T::int1),
    I32("int2", &T::int2),
    I32("int3", &T::int3),
    I64("long2", &T::long2, "group"),
    I64("long3", &T::long3, "from"),
    I64("long4", &T::long4),
    Text32("text1", &T::text1, "text"),
};

// A group event carries long3 fourth; a friend event has the same fields in
// declaration order.
using GE = GroupEvent;
inline constexpr auto kGroupEvent = std::tuple{
    I64("long1", &GE::long1, "account"),
    I16("eventType", &GE::eventType, "type"),
    I16("short2", &GE::short2),
    I64("long3", &GE::long3, "from"),
    I32("int1", &GE::int1),
    I32("int2", &GE::int2),
    I32("int3", &GE::int3),
    I64("long2", &GE::long2, "group"),
    I64("long4", &GE::long4),
    I64("long5", &GE::long5),
    Text32("text1", &GE::text1, "text"),
};

using FE = FriendEvent;
inline constexpr auto kFriendEvent = std::tuple{
    I64("long1", &FE::long1, "account"),
    I16("eventType", &FE::eventType, "type"),
    I16("short2", &FE::short2),
    I32("int1", &FE::int1),
    I32("int2", &FE::int2),
    I32("int3", &FE::int3),
    I64("long2", &FE::long2, "from"),
    I64("long3", &FE::long3),
    I64("long4", &FE::long4),
    I64("long5", &FE::long5),
    Text32("text1", &FE::text1, "text"),
};

using S = SelfEvent;
inline constexpr auto kSelfEvent = std::tuple{
    I64("long1", &S::long1, "account"),
    I16("eventType", &S::eventType, "type"),
    Text32("text1", &S::text1, "text"),
};

}  // namespace event_layouts

// The table of each record.
template <typename Record> struct EventLayout;
template <> struct EventLayout<FriendMessageEvent> { static constexpr const auto& fields = event_layouts::kFriendMessage; };
template <> struct EventLayout<GroupMessageEvent> { static constexpr const auto& fields = event_layouts::kGroupMessage; };
template <> struct EventLayout<TempMessageEvent> { static constexpr const auto& fields = event_layouts::kTempMessage; };
template <> struct EventLayout<GroupEvent> { static constexpr const auto& fields = event_layouts::kGroupEvent; };
template <> struct EventLayout<FriendEvent> { static constexpr const auto& fields = event_layouts::kFriendEvent; };
template <> struct EventLayout<SelfEvent> { static constexpr const auto& fields = event_layouts::kSelfEvent; };

// One field for code that reads the tables at run time.
struct EventFieldInfo {
  const char* name;
  const char* alias;  // null: none
  WireKind wire;
  bool widened;  // an i32 that the record holds in 64 bits
};

// The fields of `Record`'s packet in wire order.
template <typename Record>
inline constexpr auto kEventFieldList = std::apply(
    [](const auto&... f) {
      return std::array<EventFieldInfo, sizeof...(f)>{EventFieldInfo{
          f.name, f.alias, std::remove_cvref_t<decltype(f)>::wire,
          std::remove_cvref_t<decltype(f)>::wire == WireKind::kI32 &&
              std::is_same_v<typename std::remove_cvref_t<decltype(f)>::held_type, int64_t>}...};
    },
    EventLayout<Record>::fields);

// The field that `name` names, by its member's name or its alias; -1: none.
constexpr int FindEventField(std::span<const EventFieldInfo> fields, std::string_view name) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (name == fields[i].name || (fields[i].alias && name == fields[i].alias)) return static_cast<int>(i);
  }
  return -1;
}

// "long1 (account) short1 int1 ...": the fields, for messages.
inline std::string EventFieldNames(std::span<const EventFieldInfo> fields) {
  std::string out;
  for (const EventFieldInfo& f : fields) {
    out += std::string(out.empty() ? "" : " ") + f.name + (f.alias ? std::string(" (") + f.alias + ")" : "");
  }
  return out;
}

// Whether every name of a packet's fields, alias or not, names one field only.
template <typename Record>
constexpr bool EveryFieldNameIsOne() {
  const auto& fields = kEventFieldList<Record>;
  for (size_t i = 0; i < fields.size(); ++i) {
    for (const char* name : {fields[i].name, fields[i].alias}) {
      if (name && FindEventField(fields, name) != static_cast<int>(i)) return false;
    }
  }
  return true;
}
// (Held for every record of the push list in event_pushes.h.)
