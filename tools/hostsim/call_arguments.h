// The names the simulator gives the packet items of every host function, one
// per item of its catalogue line (host_catalogue.h) and in the same order:
// the names a decoded call is printed with and an expectation matches on
// (发送消息_群聊 account=10001 group=123 text="pong").
//
// account is the host account the call acts for; group, friend, member,
// requester and stranger are the numbers of those; text is a message or the
// one text of a call. Items whose meaning the host does not give are named by
// their kind and place: number1, text2, flag1, long1 (a lone one without the
// digit).
#pragma once

#include <string_view>

#include "bridge/host_catalogue.h"

namespace hostsim {

struct ArgumentNames {
  int slot;
  const char* names;  // one per packet item, separated by single spaces
};

inline constexpr ArgumentNames kArgumentNames[] = {
    {2, "number text"},
    {3, "account"},
    {4, "uid"},
    {5, "account"},
    {6, "group"},
    {7, "account requester number"},
    {8, "account friend"},
    {9, "account friend number"},
    {10, "account friend flag"},
    {11, "account friend flag"},
    {12, "account group"},
    {13, "account group friends"},
    {14, "account group members"},
    {15, "account number1 number2 long1 long2 long3 number3 text flag"},
    {16, "account number1 number2 long1 long2 long3 number3 text flag"},
    {17, "account group number text"},
    {18, "account group"},
    {19, "account group"},
    {20, "account group name"},
    {21, "account group remark"},
    {22, "account group text"},
    {23, "account group member text"},
    {24, "account friend text"},
    {25, "account text"},
    {26, "account group flag"},
    {27, "account group number"},
    {28, "account group member card"},
    {29, "account group member flag"},
    {30, "account group"},
    {31, ""},
    {32, "account"},
    {33, "account group member number"},
    {34, "account"},
    {35, "account"},
    {36, "account group"},
    {37, "account group number1 number2"},
    {38, "account group member title"},
    {39, ""},
    {40, "number"},
    {41, "account group member"},
    {42, "account stranger"},
    {43, "account stranger"},
    {44, "account password number"},
    {45, "account"},
    {46, "account"},
    {47, "account ticket"},
    {48, "account"},
    {49, "account"},
    {50, "account"},
    {51, "account code"},
    {52, "account group"},
    {53, ""},
    {54, ""},
    {55, "account group text flag1 flag2 flag3 flag4 flag5"},
    {56, "account text flag1 flag2"},
    {57, "account friend remark"},
    {58, "account text number"},
    {59, "account group number text1 text2 text3 text4 text5"},
    {60, "account friend number text1 text2 text3 text4 text5"},
    {61, "account group number"},
    {62, "account"},
    {63, "account requester"},
    {64, "account nickname"},
    {65, "account"},
    {66, "account friend text flag"},
    {67, "account friend"},
    {68, "account group member"},
    {69, "account group"},
    {70, "account friend"},
    {71, "account group"},
    {72, "account friend"},
    {73, "account group text1 text2"},
    {74, "account"},
    {75, "account text"},
    {76, "account group long1 text1 text2 text3"},
    {77, "account number1 text bytes number2"},
    {78, "account"},
    {79, "account"},
    {80, "account"},
    {81, "account"},
    {82, "account group number picture"},
    {83, "account friend number picture"},
    {84, "account group video"},
    {85, "account friend video"},
    {86, "account friend voice flag"},
    {87, "account group voice number flag"},
    {88, "account group text entries"},
    {89, "account group text"},
    {90, "account friend text"},
    {91, "account group text"},
    {92, "account friend text"},
    {93, "account group card"},
    {94, "account group"},
    {95, "account group number1 number2 flag"},
    {96, "account text1 text2"},
    {97, "account text1 text2 text3"},
    {98, "account"},
    {99, "account group file text"},
    {100, "account friend file text"},
    {101, "account picture"},
    {102, "account group picture"},
    {103, "account"},
};

// The `index`th name of a names text (a view into it).
constexpr std::string_view NthName(const char* names, int index) {
  std::string_view rest(names);
  for (; index > 0; --index) {
    const size_t space = rest.find(' ');
    if (space == std::string_view::npos) return {};
    rest.remove_prefix(space + 1);
  }
  return rest.substr(0, rest.find(' '));
}

constexpr int CountNames(const char* names) {
  std::string_view s(names);
  if (s.empty()) return 0;
  int n = 1;
  for (char c : s) n += c == ' ';
  return n;
}

constexpr const char* ArgumentNamesOf(int slot) { return kArgumentNames[slot - kFirstSlot].names; }

static_assert(sizeof kArgumentNames / sizeof kArgumentNames[0] == kLastSlot - kFirstSlot + 1);
static_assert([] {
  for (int s = kFirstSlot; s <= kLastSlot; ++s) {
    const ArgumentNames& line = kArgumentNames[s - kFirstSlot];
    if (line.slot != s || CountNames(line.names) != HostFunctionAt(s).items.count) return false;
  }
  return true;
}(), "every host function has one name per packet item");

}  // namespace hostsim
