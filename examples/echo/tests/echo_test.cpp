// Echo's handlers against the kit's test host: pushes go straight to the
// handlers, and every HostApi call they make is recorded with its arguments.
// Push fields are named as the records' members: in a group message long1 is
// the account, long2 the group, long3 the sender, text1 the message; in a
// friend message long2 is the friend.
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
  host.PushGroupMessage(Echo(), {{"long1", 10001}, {"long2", 123}, {"long3", 456}, {"text1", "ping"}});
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
    host.PushGroupMessage(Echo(), {{"long1", 10001}, {"long2", 123}, {"text1", text}});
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
    host.PushFriendMessage(Echo(), {{"long1", 10001}, {"long2", 789}, {"text1", c.text}});
    const std::vector<TestHost::Call> calls = host.CallsTo("SendFriendMessage");
    ASSERT_EQ(calls.size(), 1u) << c.text;
    EXPECT_EQ(calls[0].Number("friend"), 789);
    EXPECT_EQ(calls[0].Text("text"), c.reversed);
  }
}

TEST(Echo, SendsNothingBackForAnEmptyMessage) {
  TestHost host;
  host.PushFriendMessage(Echo(), {{"long1", 10001}, {"long2", 789}});
  EXPECT_TRUE(host.Calls().empty());
}

}  // namespace
