// The test host's call matchers: what they take, what they refuse when made,
// and what a failing expectation says.
#include "test_host/call_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "win/gbk_utf16.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Gt;
using testing::HasSubstr;
using testing::Not;

// What a matcher says about a value it does not match, as GoogleTest would print it.
template <typename T>
std::string Explained(const testing::Matcher<const TestHost::Call&>& matcher, const T& value) {
  testing::StringMatchResultListener listener;
  EXPECT_FALSE(matcher.MatchAndExplain(value, &listener));
  return testing::DescribeMatcher<const TestHost::Call&>(matcher) + " | " + listener.str();
}

TEST(CallMatchers, MatchCallsByFunctionAndNamedArguments) {
  TestHost host;
  host.Api().SendGroupMessage(10001, 123, "pong");
  host.Api().SendFriendMessage(10001, 456, "你好");
  host.Api().SendTempMessage(10001, 123, 789, "t");
  host.Api().OutputLog("日志 on");
  host.Api().SetGroupMuteAll(10001, 123, true);
  const std::vector<TestHost::Call> calls = host.Calls();

  EXPECT_THAT(calls, Contains(SentGroupMessage(10001, 123, "pong")));
  EXPECT_THAT(calls, Contains(SentFriendMessage(10001, Gt(400), HasSubstr("好"))));
  EXPECT_THAT(calls, Contains(SentTempMessage(10001, 123, 789, "t")));
  EXPECT_THAT(calls, Contains(Logged(HasSubstr("on"))));
  EXPECT_THAT(calls, Contains(CallTo("群聊_置全体禁言", Arg("on", true), Arg("group", 123))));
  EXPECT_THAT(calls, Contains(CallTo("SetGroupMuteAll")));
  EXPECT_THAT(calls, Not(Contains(SentGroupMessage(10001, 124, "pong"))));
  EXPECT_THAT(calls, Not(Contains(CallTo("BringOnline"))));
  EXPECT_THAT(calls[0], Arg("text", "pong"));
  EXPECT_THAT(calls[0], NumberArg("group", Gt(100)));
  EXPECT_THAT(calls[0], Not(TextArg("text", HasSubstr("x"))));
  EXPECT_THAT(host.CallsTo("OutputLog"), ElementsAre(Logged("日志 on")));
}

TEST(CallMatchers, RefuseUnknownNamesWhenMadeWithTheClosestOne) {
  const struct {
    std::function<void()> make;
    const char* message;
  } cases[] = {
      {[] { CallTo("SendGroupMesage"); },
       "TestHost: no host function or HostApi method is called SendGroupMesage (did you mean SendGroupMessage?)"},
      {[] { CallTo("发送消息_群", Arg("text", "x")); },
       "TestHost: no host function or HostApi method is called 发送消息_群 (did you mean 发送消息_群聊?)"},
      {[] { CallTo("SendGroupMessage", Arg("grop", 1)); },
       "TestHost: 发送消息_群聊 (SendGroupMessage) has no argument grop (did you mean group?); its arguments: "
       "account group text"},
  };
  for (const auto& c : cases) {
    try {
      c.make();
      ADD_FAILURE() << "not refused: " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), GbkToUtf8(c.message));
    }
  }
}

TEST(CallMatchers, SayWhichArgumentDiffered) {
  TestHost host;
  host.Api().SendGroupMessage(10001, 123, "pong");
  host.Api().OutputLog("x");
  const std::vector<TestHost::Call> calls = host.Calls();
  const struct {
    testing::Matcher<const TestHost::Call&> matcher;
    const char* said;
  } cases[] = {
      {SentGroupMessage(10001, 123, "ping"),
       "is a call of 发送消息_群聊 (SendGroupMessage) whose account is equal to 10001, group is equal to 123, "
       "text is \"ping\" | text is \"pong\""},
      {SentGroupMessage(10001, 7, "pong"),
       "is a call of 发送消息_群聊 (SendGroupMessage) whose account is equal to 10001, group is equal to 7, "
       "text is \"pong\" | group is 123"},
      {Logged("x"), "is a call of 输出日志 (OutputLog) whose text is \"x\" | a call of another function"},
      {NumberArg("text", 1), "is a call whose text is equal to 1 | text is not a number (TextArg takes a text)"},
      {Arg("friend", 1),
       "is a call whose friend is equal to 1 | 发送消息_群聊 (SendGroupMessage) has no argument friend; its "
       "arguments: account group text"},
  };
  for (const auto& c : cases) EXPECT_EQ(Explained(c.matcher, calls[0]), GbkToUtf8(c.said));
  // A failing Contains lists the calls as the simulator prints them.
  EXPECT_EQ(testing::PrintToString(calls[0]), GbkToUtf8("发送消息_群聊 account=10001 group=123 text=\"pong\""));
}

}  // namespace
