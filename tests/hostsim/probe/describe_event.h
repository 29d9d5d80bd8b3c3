// Event records as one line of text, every field in declaration order:
//   GroupMessageEvent long1=10001 short1=0 ... text1="ping" ...
// What the probe plug-in logs of each push it decodes, and what the tests
// compare it with. Texts go in quotes as they are.
#pragma once

#include <cstdint>
#include <string>

#include "events/event_records.h"

// Builds the line as one chained expression: a Describe overload starts a temporary with the
// record's name, each call operator appends one " name=value" pair and returns the same object,
// and text() ends the chain. The tests compare these lines whole or search them by field name, so
// renaming, adding or moving a field here also changes what they must expect.
class Description {
 public:
  explicit Description(const char* record) : text_(record) {}
  // Narrower signed fields widen to int64_t with their value kept, so a 16-bit -1 prints as -1,
  // not 65535.
  Description& operator()(const char* name, int64_t value) {
    text_ += std::string(" ") + name + "=" + std::to_string(value);
    return *this;
  }
  Description& operator()(const char* name, const GbkText& value) {
    text_ += std::string(" ") + name + "=\"" + value + "\"";
    return *this;
  }
  // The reference points into a temporary in the chains below; each Describe copies it into its
  // returned string before that temporary is destroyed.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

inline std::string Describe(const FriendMessageEvent& e) {
  return Description("FriendMessageEvent")("long1", e.long1)("short1", e.short1)("int1", e.int1)("int2", e.int2)(
             "int3", e.int3)("long2", e.long2)("long3", e.long3)("long4", e.long4)("text1", e.text1)
      .text();
}

// The texts stand between the integers here because the line follows the packet's field order.
inline std::string Describe(const GroupMessageEvent& e) {
  return Description("GroupMessageEvent")("long1", e.long1)("short1", e.short1)("int1", e.int1)("int2", e.int2)(
             "int3", e.int3)("long2", e.long2)("long3", e.long3)("text1", e.text1)("long4", e.long4)(
             "text2", e.text2)("int4", e.int4)("text3", e.text3)("int5", e.int5)("text4", e.text4)
      .text();
}

inline std::string Describe(const TempMessageEvent& e) {
  return Description("TempMessageEvent")("long1", e.long1)("inner.kind", e.inner.kind)(
             "inner.long1", e.inner.long1)("int1", e.int1)("int2", e.int2)("int3", e.int3)("long2", e.long2)(
             "long3", e.long3)("long4", e.long4)("text1", e.text1)
      .text();
}

// Serves two records with the same field names; the caller passes the record name, which the
// template cannot tell from its type.
template <typename Event>
std::string DescribeEvent(const char* record, const Event& e) {
  return Description(record)("long1", e.long1)("eventType", e.eventType)("short2", e.short2)("int1", e.int1)(
             "int2", e.int2)("int3", e.int3)("long2", e.long2)("long3", e.long3)("long4", e.long4)(
             "long5", e.long5)("text1", e.text1)
      .text();
}
inline std::string Describe(const GroupEvent& e) { return DescribeEvent("GroupEvent", e); }
inline std::string Describe(const FriendEvent& e) { return DescribeEvent("FriendEvent", e); }

inline std::string Describe(const SelfEvent& e) {
  return Description("SelfEvent")("long1", e.long1)("eventType", e.eventType)("text1", e.text1).text();
}
