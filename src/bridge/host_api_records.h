// The records the host's list and detail replies fill, and the one record a
// method sends. Field names follow the reply layouts; which fields a method
// reads is in host_catalogue.h. A field a method does not read keeps its value.
#pragma once

#include <cstdint>

#include "base/bytes.h"

struct FriendEntry {
  int64_t id = 0;  // the friend's account
  GbkText text1;
};

struct GroupEntry {
  int64_t id = 0;  // the group number
  GbkText text1;
  int32_t number1 = 0;
};

struct MemberEntry {
  int64_t id = 0;  // the member's account
  GbkText text1;
  GbkText text2;
  GbkText text3;
  int32_t number1 = 0;
  int32_t number2 = 0;
  int32_t number3 = 0;
  int32_t number4 = 0;  // read by the member list only
  int32_t number5 = 0;  // read by the member details only
};

struct FriendRequestEntry {
  int64_t id = 0;
  GbkText text1;
  GbkText text2;
  int32_t number1 = 0;
};

struct FeedEntry {
  int64_t id = 0;
  GbkText text1;
  int32_t number1 = 0;
  GbkText text2;
  GbkText text3;  // "Unknown" when the reply gives it no bytes
};

// Input of "群聊_收钱_指定金额": `amount` in whole units, sent in hundredths.
struct CollectionEntry {
  int64_t id = 0;  // the member's account
  int32_t amount = 0;
};

// An amount as sent (hundredths) in whole units with at most two decimals,
// "5", "5.5", "-0.07": how the host simulator and the test host show it.
std::string HundredthsText(int32_t hundredths);
