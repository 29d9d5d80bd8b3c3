// Echo's handlers against the kit's test host: pushes go straight to the
// handlers, and every HostApi call they make is recorded with its arguments
// and answered as a working host would (a send succeeds). The matchers of
// test_host/call_matchers.h check the calls. Push fields are named by what
// they mean (account, group, from, text), as a scenario's push step names
// them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_host/call_matchers.h"
#include "test_host/test_host.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The handlers the shell would run: NEREVO_PLUGIN(EchoHandlers) defines this.
PluginHandlers& Echo() { return ThePluginHandlers(); }

TEST(Echo, LogsOneLineWhenEnabled) {
  TestHost host;
  host.Enable(Echo());
  EXPECT_THAT(host.Calls(), ElementsAre(Logged("Echo 已启用：群里发 ping 回 pong，好友消息倒序回复")));
}

TEST(Echo, AnswersPingInTheSameGroup) {
  TestHost host;
  host.PushGroupMessage(Echo(), {{"account", 10001}, {"group", 123}, {"from", 456}, {"text", "ping"}});
  EXPECT_THAT(host.Calls(), ElementsAre(SentGroupMessage(10001, 123, "pong")));
}

TEST(Echo, AnswersNoOtherGroupText) {
  TestHost host;
  for (const char* text : {"pong", "PING", "ping ", "", "pingping"}) {
    host.PushGroupMessage(Echo(), {{"account", 10001}, {"group", 123}, {"text", text}});
  }
  EXPECT_THAT(host.Calls(), IsEmpty());
}

TEST(Echo, SendsAFriendsMessageBackReversedByCharacter) {
  const struct {
    const char* text;
    const char* reversed;
  } cases[] = {
      {"abc", "cba"},
      {"你好ab", "ba好你"},  // a Chinese character is two GBK bytes and stays whole
      {"x", "x"},
  };
  for (const auto& c : cases) {
    TestHost host;
    host.PushFriendMessage(Echo(), {{"account", 10001}, {"from", 789}, {"text", c.text}});
    EXPECT_THAT(host.Calls(), ElementsAre(SentFriendMessage(10001, 789, c.reversed))) << c.text;
  }
}

TEST(Echo, SendsNothingBackForAnEmptyMessage) {
  TestHost host;
  host.PushFriendMessage(Echo(), {{"account", 10001}, {"from", 789}});
  EXPECT_THAT(host.Calls(), IsEmpty());
}

}  // namespace
