// The event records' names by meaning (account(), group(), from(), text(),
// type(), kind()) give the very field that the packet tables give the same
// name, in every record: a push with each meaning name set to a value of its
// own reads back through the member function of that name.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "events/event_layouts.h"
#include "test_host/test_host.h"

namespace {

class Quiet : public PluginHandlers {};

// The names by meaning a record's table gives, each with a value of its own
// (texts for text fields), pushed; then every one read back by its member.
template <typename Record, typename Push>
void Check(const char* push_name, Push push, const std::map<std::string, std::function<int64_t(const Record&)>>& numbers,
           std::function<HostText(const Record&)> text) {
  constexpr const auto& layout = kEventFieldList<Record>;
  TestHost host;
  Quiet quiet;
  int64_t next = 1000;
  std::vector<TestHost::Field> fields;
  std::map<std::string, int64_t> given;
  int aliases = 0;
  for (const EventFieldInfo& f : layout) {
    if (!f.alias) continue;
    ++aliases;
    if (IsTextKind(f.wire)) {
      fields.emplace_back(f.alias, "a text");
    } else {
      given[f.alias] = ++next;
      fields.emplace_back(f.alias, next);
    }
  }
  const Record r = push(host, quiet, fields);
  size_t checked = 0;
  for (const auto& [name, value] : given) {
    const auto read = numbers.find(name);
    ASSERT_NE(read, numbers.end()) << push_name << ": no member function for " << name;
    EXPECT_EQ(read->second(r), value) << push_name << ": " << name << "()";
    ++checked;
  }
  EXPECT_EQ(checked, numbers.size()) << push_name << ": a member function without a name in the table";
  EXPECT_EQ(text(r), HostText("a text")) << push_name;
  EXPECT_EQ(aliases, static_cast<int>(numbers.size()) + 1) << push_name;
}

template <typename Record>
using Pusher = Record (TestHost::*)(PluginHandlers&, TestHost::Fields);

template <typename Record>
auto Via(Pusher<Record> member) {
  return [member](TestHost& host, PluginHandlers& h, const std::vector<TestHost::Field>& fields) {
    // Fields is an initializer_list: rebuilt from the vector one at a time is
    // not possible, so the record is pushed with at most six fields here.
    switch (fields.size()) {
      case 3: return (host.*member)(h, {fields[0], fields[1], fields[2]});
      case 4: return (host.*member)(h, {fields[0], fields[1], fields[2], fields[3]});
      case 5: return (host.*member)(h, {fields[0], fields[1], fields[2], fields[3], fields[4]});
      default: ADD_FAILURE() << fields.size() << " fields"; return Record{};
    }
  };
}

TEST(EventRecords, NameTheirFieldsByMeaningAsTheirTablesDo) {
  Check<FriendMessageEvent>("friend message", Via(&TestHost::PushFriendMessage),
                            {{"account", [](auto& r) { return r.account(); }}, {"from", [](auto& r) { return r.from(); }}},
                            [](auto& r) { return r.text(); });
  Check<GroupMessageEvent>("group message", Via(&TestHost::PushGroupMessage),
                           {{"account", [](auto& r) { return r.account(); }},
                            {"group", [](auto& r) { return r.group(); }},
                            {"from", [](auto& r) { return r.from(); }}},
                           [](auto& r) { return r.text(); });
  Check<TempMessageEvent>("temporary message", Via(&TestHost::PushTempMessage),
                          {{"account", [](auto& r) { return r.account(); }},
                           {"kind", [](auto& r) { return int64_t{r.kind()}; }},
                           {"group", [](auto& r) { return r.group(); }},
                           {"from", [](auto& r) { return r.from(); }}},
                          [](auto& r) { return r.text(); });
  Check<GroupEvent>("group event", Via(&TestHost::PushGroupEvent),
                    {{"account", [](auto& r) { return r.account(); }},
                     {"type", [](auto& r) { return int64_t{r.type()}; }},
                     {"group", [](auto& r) { return r.group(); }},
                     {"from", [](auto& r) { return r.from(); }}},
                    [](auto& r) { return r.text(); });
  Check<FriendEvent>("friend event", Via(&TestHost::PushFriendEvent),
                     {{"account", [](auto& r) { return r.account(); }},
                      {"type", [](auto& r) { return int64_t{r.type()}; }},
                      {"from", [](auto& r) { return r.from(); }}},
                     [](auto& r) { return r.text(); });
  Check<SelfEvent>("self event", Via(&TestHost::PushSelfEvent),
                   {{"account", [](auto& r) { return r.account(); }}, {"type", [](auto& r) { return int64_t{r.type()}; }}},
                   [](auto& r) { return r.text(); });
}

}  // namespace
