// The pushes the simulator builds from fields, read back by the plug-in's own
// event decoders: every field of every kind lands in the record field of its
// name, and every name the simulator gives a field means that field.
#include <gtest/gtest.h>

#include <string>

#include "bridge/hex_text.h"
#include "events/event_decoders.h"
#include "hostsim/push_layouts.h"
#include "hostsim/probe/describe_event.h"

namespace {

using hostsim::PushStep;

const PushStep& Kind(const char* step) {
  const PushStep* kind = hostsim::FindPushStep(step);
  EXPECT_NE(kind, nullptr) << step;
  return *kind;
}

ByteBuffer Encode(const PushStep& kind, const std::string& fields) {
  std::vector<hostsim::Word> words;
  std::string error, shown;
  ByteBuffer packet;
  EXPECT_TRUE(hostsim::SplitWords(fields, {.pairs = true}, words, error)) << error;
  EXPECT_TRUE(hostsim::EncodePush(kind, words, packet, shown, error)) << fields << ": " << error;
  return packet;
}

// A value for field i of its wire kind, unlike that of any other field; the
// small integers are negative, to see them sign-extended.
std::string Marker(const EventFieldInfo& field, int i) {
  switch (field.wire) {
    case WireKind::kI16: return std::to_string(-2 - i);
    case WireKind::kI32: return std::to_string(-100 - i);
    case WireKind::kI64: return std::to_string(1000000000000LL + i);
    default: return "t" + std::to_string(i) + "中";  // a push's texts are text32
  }
}

template <typename Record>
void CheckEachField(const char* step, Record (*decode)(const GbkText&)) {
  const PushStep& kind = Kind(step);
  const std::string zero = Describe(Record{});
  for (int i = 0; i < static_cast<int>(kind.fields.size()); ++i) {
    const EventFieldInfo& f = kind.fields[i];
    const bool text = f.wire == WireKind::kText32;
    const std::string value = Marker(f, i);
    std::string expected = zero;
    const std::string before = std::string(" ") + f.name + (text ? "=\"\"" : "=0");
    const size_t at = expected.find(before + " ") != std::string::npos ? expected.find(before + " ")
                                                                          : expected.rfind(before);
    ASSERT_NE(at, std::string::npos) << step << " has no record field " << f.name;
    expected.replace(at, before.size(), std::string(" ") + f.name + "=" + (text ? "\"" + value + "\"" : value));

    const ByteBuffer packet = Encode(kind, std::string(f.name) + "=" + value);
    EXPECT_EQ(Describe(decode(BytesToHexText(packet))), expected) << step << " " << f.name;
    if (f.alias) {
      EXPECT_EQ(Encode(kind, std::string(f.alias) + "=" + value), packet) << step << " " << f.alias;
    }
  }
}

TEST(PushLayouts, EveryFieldReachesTheDecoderUnderItsName) {
  CheckEachField("push-friend-message", DecodeEvent<FriendMessageEvent>);
  CheckEachField("push-group-message", DecodeEvent<GroupMessageEvent>);
  CheckEachField("push-temp-message", DecodeEvent<TempMessageEvent>);
  CheckEachField("push-group-event", DecodeEvent<GroupEvent>);
  CheckEachField("push-friend-event", DecodeEvent<FriendEvent>);
  CheckEachField("push-self-event", DecodeEvent<SelfEvent>);
}

TEST(PushLayouts, AGroupMessageAsTheHostSendsIt) {
  const ByteBuffer packet = Encode(Kind("push-group-message"), "account=10001 group=123 from=456 text=ping");
  const std::string zeros4 = "00 00 00 00";
  EXPECT_EQ(BytesToHexText(packet), "00 00 00 00 00 00 27 11 "                    // long1, the account
                                    "00 00 " + zeros4 + " " + zeros4 + " " + zeros4 +  // short1, int1 to int3
                                    " 00 00 00 00 00 00 00 7B "                   // long2, the group
                                    "00 00 00 00 00 00 01 C8 "                    // long3, from
                                    "00 00 00 04 70 69 6E 67 " +                  // text1
                                    zeros4 + " " + zeros4 + " " +                 // long4
                                    zeros4 + " " + zeros4 + " " + zeros4 + " " + zeros4 + " " +
                                    zeros4);  // text2, int4, text3, int5, text4
  const GroupMessageEvent e = DecodeEvent<GroupMessageEvent>(BytesToHexText(packet));
  EXPECT_EQ(e.long1, 10001);
  EXPECT_EQ(e.long2, 123);
  EXPECT_EQ(e.long3, 456);
  EXPECT_EQ(e.text1, "ping");
}

TEST(PushLayouts, RefusesFieldsAKindDoesNotHave) {
  const char* const wrong[][2] = {
      {"push-self-event", "group=1"},          // a self event has no group
      {"push-self-event", "type=70000"},       // an i16
      {"push-group-message", "account=1 long1=2"},  // the same field twice
      {"push-group-message", "ping"},
  };
  for (const auto& [step, fields] : wrong) {
    std::vector<hostsim::Word> words;
    std::string error, shown;
    ByteBuffer packet;
    ASSERT_TRUE(hostsim::SplitWords(fields, {.pairs = true}, words, error));
    EXPECT_FALSE(hostsim::EncodePush(Kind(step), words, packet, shown, error)) << step << " " << fields;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
