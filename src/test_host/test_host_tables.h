// TEMPORARY adapter until the catalogue carries argument names and method
// names and the events floor has its layout table.
#pragma once

#include <string>
#include <string_view>

#include "../../tools/hostsim/call_arguments.h"
#include "bridge/host_catalogue.h"

namespace test_host_tables {

inline std::string ArgumentName(const HostFunction& f, int index) {
  return std::string(hostsim::NthName(hostsim::ArgumentNamesOf(f.slot), index));
}
// Slot 2 is the one slot with a name here; any other is shown by number, so slot 7 gives "#7".
inline std::string MethodOf(const HostFunction& f) { return f.slot == 2 ? "OutputLog" : "#" + std::to_string(f.slot); }

enum class Wire { kI16, kI32, kI64, kText32 };
struct EventField {
  const char* name;
  Wire wire;
  // May be null: FieldList then prints the name alone.
  const char* alias;
};
struct EventLayout {
  const char* record;
  int count;
  // Sized for the longest record, GroupMessageEvent with 14. In shorter records the entries from
  // count onwards have null names, so loops must stop at count.
  EventField fields[14];
};
constexpr Wire S = Wire::kI16, I = Wire::kI32, L = Wire::kI64, T = Wire::kText32;
// Each count must equal the number of entries written in its row. Entries keep their own order,
// which the numbers in the names do not follow: GroupEvent has long3 before long2. The first row
// is also the fallback of LayoutOf.
inline constexpr EventLayout kLayouts[] = {
    {"FriendMessageEvent", 9,
     {{"long1", L, "account"}, {"short1", S, nullptr}, {"int1", I, nullptr}, {"int2", I, nullptr},
      {"int3", I, nullptr}, {"long2", L, "from"}, {"long3", L, nullptr}, {"long4", L, nullptr},
      {"text1", T, "text"}}},
    {"GroupMessageEvent", 14,
     {{"long1", L, "account"}, {"short1", S, nullptr}, {"int1", I, nullptr}, {"int2", I, nullptr},
      {"int3", I, nullptr}, {"long2", L, "group"}, {"long3", L, "from"}, {"text1", T, "text"},
      {"long4", L, nullptr}, {"text2", T, nullptr}, {"int4", I, nullptr}, {"text3", T, nullptr},
      {"int5", I, nullptr}, {"text4", T, nullptr}}},
    {"TempMessageEvent", 10,
     {{"long1", L, "account"}, {"inner.kind", I, "kind"}, {"inner.long1", I, nullptr}, {"int1", I, nullptr},
      {"int2", I, nullptr}, {"int3", I, nullptr}, {"long2", L, "group"}, {"long3", L, "from"},
      {"long4", L, nullptr}, {"text1", T, "text"}}},
    {"GroupEvent", 11,
     {{"long1", L, "account"}, {"eventType", S, "type"}, {"short2", S, nullptr}, {"long3", L, "from"},
      {"int1", I, nullptr}, {"int2", I, nullptr}, {"int3", I, nullptr}, {"long2", L, "group"},
      {"long4", L, nullptr}, {"long5", L, nullptr}, {"text1", T, "text"}}},
    {"FriendEvent", 11,
     {{"long1", L, "account"}, {"eventType", S, "type"}, {"short2", S, nullptr}, {"int1", I, nullptr},
      {"int2", I, nullptr}, {"int3", I, nullptr}, {"long2", L, "from"}, {"long3", L, nullptr},
      {"long4", L, nullptr}, {"long5", L, nullptr}, {"text1", T, "text"}}},
    {"SelfEvent", 3, {{"long1", L, "account"}, {"eventType", S, "type"}, {"text1", T, "text"}}},
};
// Compares the whole name, case included. An unknown record gets the FriendMessageEvent row, so a
// caller that must tell the two apart has to compare the row's record itself. The reference stays
// valid, as the table is static.
inline const EventLayout& LayoutOf(std::string_view record) {
  for (const EventLayout& l : kLayouts) {
    if (record == l.record) return l;
  }
  return kLayouts[0];
}
// Joins the fields in table order, with the alias in brackets: SelfEvent gives "long1 (account)
// eventType (type) text1 (text)".
inline std::string FieldList(const EventLayout& l) {
  std::string out;
  for (int i = 0; i < l.count; ++i) {
    // The separator goes before every field but the first, so no space is left at either end.
    out += std::string(i ? " " : "") + l.fields[i].name + (l.fields[i].alias ? std::string(" (") + l.fields[i].alias + ")" : "");
  }
  return out;
}

}  // namespace test_host_tables
