// Echo's handlers against the kit's test host: pushes go straight to the
// handlers, and every HostApi call they make is recorded with its arguments.
// Push fields are named by what they mean (account, group, from, text), as a
// scenario's push step names them; the records' member names (long1, long2,
// long3, text1) are taken too.
#include <gtest/gtest.h>

#include "test_host/test_host.h"

namespace {

// The handlers the shell would run: NEREVO_PLUGIN(EchoHandlers) defines this.
PluginHandlers& Echo() { return ThePluginHandlers(); }

TEST(Echo, LogsOneLineWhenEnabled) {
  TestHost host;
  host.Enable(Echo());
  ASSERT_EQ(host.Logs().size(), 1u);
  EXPECT_EQ(host.Logs()[0], "Echo 已启用：群里发 ping 回 pong，好友消息倒序回复");
}

TEST(Echo, AnswersPingInTheSameGroup) {
  TestHost host;
  host.PushGroupMessage(Echo(), {{"account", 10001}, {"group", 123}, {"from", 456}, {"text", "ping"}});
  const std::vector<TestHost::Call> calls = host.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "发送消息_群聊");
  EXPECT_EQ(calls[0].Number("account"), 10001);
  EXPECT_EQ(calls[0].Number("group"), 123);
  EXPECT_EQ(calls[0].Text("text"), "pong");
}

TEST(Echo, AnswersNoOtherGroupText) {
  TestHost host;
  for (const char* text : {"pong", "PING", "ping ", "", "pingping"}) {
    host.PushGroupMessage(Echo(), {{"account", 10001}, {"group", 123}, {"text", text}});
  }
  EXPECT_TRUE(host.Calls().empty());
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
    const std::vector<TestHost::Call> calls = host.CallsTo("SendFriendMessage");
    ASSERT_EQ(calls.size(), 1u) << c.text;
    EXPECT_EQ(calls[0].Number("friend_account"), 789);
    EXPECT_EQ(calls[0].Text("text"), c.reversed);
  }
}

TEST(Echo, SendsNothingBackForAnEmptyMessage) {
  TestHost host;
  host.PushFriendMessage(Echo(), {{"account", 10001}, {"from", 789}});
  EXPECT_TRUE(host.Calls().empty());
}

}  // namespace
