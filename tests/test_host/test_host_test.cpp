// The test host: calls decoded by the catalogue, canned replies read back by
// HostApi as the host's would be, pushes built from named fields and
// decoded by the plug-in's decoders, and the worker driven wait by wait.
// The same tests run natively and under Wine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "test_host/test_host.h"
#include "win/gbk_utf16.h"

namespace {

using namespace std::chrono_literals;

// Handlers that answer what tests push at them through a function of the
// test's choosing.
class Probe : public PluginHandlers {
 public:
  // Each hook is optional. The overrides test it before the call, because calling an empty
  // std::function throws.
  std::function<void(HostApi&)> on_enable, on_disable, on_menu;
  std::function<void(WorkerContext&)> worker;
  bool has_worker = true;
  bool wants_channel = false;
  ByteBuffer channel;
  // Counts deliveries, so tests can tell that a refused push never got as far as the handler.
  int group_messages = 0;

  void OnEnable(HostApi& h) override { if (on_enable) on_enable(h); }
  void OnDisable(HostApi& h) override { if (on_disable) on_disable(h); }
  void OnMenu(HostApi& h) override { if (on_menu) on_menu(h); }
  bool HasWorker() const override { return has_worker; }
  void RunWorker(WorkerContext& c) override { if (worker) worker(c); }
  void OnGroupMessage(HostApi&, const GroupMessageEvent&) override { ++group_messages; }
  bool WantsChannelMessages() const override { return wants_channel; }
  void OnChannelMessage(HostApi&, const ByteBuffer& packet) override { channel = packet; }
};

TEST(TestHostCalls, AreDecodedIntoNamedArguments) {
  TestHost host;
  HostApi& api = host.Api();
  const ByteBuffer picture = {0x89, 0x50, 0x4E, 0x47};
  api.SendGroupMessage(10001, 123, "pong");
  api.OutputLog("日志", 7);
  api.InviteToGroup(10001, 123, {4, 5, 6});
  api.UploadGroupPicture(10001, 123, 2, picture);
  api.CollectGroupPayments(10001, 123, "AA", {{456, 5}, {789, 12}});
  api.GetLevelAcceleration(10001);
  api.GetFrameworkAccounts();

  const std::vector<std::string> expected = {
      "发送消息_群聊 account=10001 group=123 text=\"pong\"",
      "输出日志 number=7 text=\"日志\"",
      "群聊_邀请好友 account=10001 group=123 friends=[4,5,6]",
      "群聊_上传图片 account=10001 group=123 number=2 picture=<89 50 4E 47>",
      "群聊_收钱_指定金额 account=10001 group=123 title=\"AA\" entries=[456:5,789:12]",
      "自身_取等级加速情况 account=10001",
      "取框架QQ",
  };
  const std::vector<TestHost::Call> calls = host.Calls();
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].ToString(), GbkToUtf8(expected[i])) << i;

  EXPECT_EQ(calls[0].name, "发送消息_群聊");
  EXPECT_EQ(calls[0].Number("group"), 123);
  EXPECT_EQ(calls[0].Text("text"), "pong");
  EXPECT_EQ(calls[2]["friends"].ids, (std::vector<int64_t>{4, 5, 6}));
  EXPECT_EQ(calls[3]["picture"].bytes, picture);
  // The packet is the host's: the account and group as big-endian i64, the text alone.
  EXPECT_EQ(calls[0].packet, (ByteBuffer{0, 0, 0, 0, 0, 0, 0x27, 0x11, 0, 0, 0, 0, 0, 0, 0, 123, 'p', 'o', 'n', 'g'}));
  EXPECT_THROW(calls[0]["friend"], std::invalid_argument);
}

TEST(TestHostCalls, AreFoundByHostNameOrMethodName) {
  TestHost host;
  host.Api().BringOnline(1);
  host.Api().BringOnline(2);
  host.Api().TakeOffline(3);
  EXPECT_EQ(host.CallsTo("账号_上线").size(), 2u);
  EXPECT_EQ(host.CallsTo("BringOnline").size(), 2u);
  EXPECT_EQ(host.CallsTo("TakeOffline").size(), 1u);
  // A known function that was not called gives an empty list, while an unknown name throws.
  // Without that difference, a typo in a test for the absence of calls would make it pass.
  EXPECT_TRUE(host.CallsTo("DeleteFriend").empty());
  EXPECT_THROW(host.CallsTo("NoSuchMethod"), std::invalid_argument);
  host.ForgetCalls();
  EXPECT_TRUE(host.Calls().empty());
}

TEST(TestHostReplies, DefaultToWhatAWorkingHostAnswers) {
  TestHost host;
  HostApi& api = host.Api();
  int32_t n1 = 7, n2 = 7;
  EXPECT_TRUE(api.SendGroupMessage(1, 2, "m", &n1, &n2));
  EXPECT_EQ(std::make_pair(n1, n2), std::make_pair(0, 0));
  EXPECT_TRUE(api.SendFriendMessage(1, 2, "m"));
  EXPECT_TRUE(api.BringOnline(1));
  EXPECT_TRUE(api.CanLoginAgain(1));
  EXPECT_EQ(api.GetFrameworkAccounts(), "");
  EXPECT_EQ(api.GetStrangerLevel(1, 2), 0);
  EXPECT_EQ(api.UidToUin("u"), 0);
  std::vector<FriendEntry> friends = {FriendEntry{}};
  EXPECT_EQ(api.GetFriendList(1, friends), 0);
  EXPECT_TRUE(friends.empty());
  std::vector<int64_t> admins = {99};
  EXPECT_EQ(api.GetGroupAdmins(1, 2, admins), 0);
  EXPECT_TRUE(admins.empty());
  GroupEntry group{5, "x", 6};
  EXPECT_TRUE(api.GetGroupInfo(1, 2, group));
  EXPECT_EQ(std::make_tuple(group.id, group.text1, group.number1), std::make_tuple(0, GbkText(), 0));
  EXPECT_EQ(host.Calls()[0].reply, TestHost::DefaultReply(*TestHost::FindFunction("SendGroupMessage")));

  // The failure, on purpose: every method's empty result.
  host.ReplyFailure("SendGroupMessage");
  host.ReplyFailure("CanLoginAgain");
  host.ReplyFailure("GetGroupInfo");
  EXPECT_FALSE(api.SendGroupMessage(1, 2, "m"));
  EXPECT_FALSE(api.CanLoginAgain(1));
  EXPECT_FALSE(api.GetGroupInfo(1, 2, group));
  host.ForgetReplies();
  EXPECT_TRUE(api.CanLoginAgain(1));
}

TEST(TestHostReplies, AreReadByHostApiAsTheHostsWouldBe) {
  TestHost host;
  HostApi& api = host.Api();
  host.ReplyOk("CanLoginAgain", true);
  host.ReplyText("取框架QQ", "{\"10001\":{}}");
  host.ReplyNumber("GetStrangerLevel", -5);
  host.ReplyNumber("QrAssistedLoginHeartbeat", 200);
  host.ReplyNumber("UidToUin", 3000000001);
  host.ReplyText("SendFunctionPacket", "not hex, as it is");
  host.ReplyText("UploadGroupPicture", "{pic}");
  host.ReplyIds("GetGroupAdmins", {7, 8});
  EXPECT_TRUE(api.CanLoginAgain(1));
  EXPECT_EQ(api.GetFrameworkAccounts(), "{\"10001\":{}}");
  EXPECT_EQ(api.GetStrangerLevel(1, 2), -5);
  EXPECT_EQ(api.QrAssistedLoginHeartbeat(1, "t"), 200);
  EXPECT_EQ(api.UidToUin("u"), 3000000001);
  EXPECT_EQ(api.SendFunctionPacket(1, 2, "t", {}, 3), "not hex, as it is");
  EXPECT_EQ(api.UploadGroupPicture(1, 2, 0, {1}), "{pic}");
  std::vector<int64_t> admins = {99};
  EXPECT_EQ(api.GetGroupAdmins(1, 2, admins), 2);
  EXPECT_EQ(admins, (std::vector<int64_t>{7, 8}));

  int32_t n1 = 0, n2 = 0;
  host.ReplySent("SendGroupMessage", 11, 22);
  EXPECT_TRUE(api.SendGroupMessage(1, 2, "m", &n1, &n2));
  EXPECT_EQ(std::make_pair(n1, n2), std::make_pair(11, 22));
  host.ReplyNo("SendGroupMessage");
  EXPECT_FALSE(api.SendGroupMessage(1, 2, "m", &n1, &n2));
  host.ReplyNo("UploadGroupPicture");
  EXPECT_EQ(api.UploadGroupPicture(1, 2, 0, {1}), "");

  host.ReplyOk("CanLoginAgain", false);
  EXPECT_FALSE(api.CanLoginAgain(1));
  host.ForgetReply("CanLoginAgain");
  EXPECT_TRUE(api.CanLoginAgain(1));
  host.ForgetReplies();
  EXPECT_EQ(api.GetFrameworkAccounts(), "");
  // What was answered is recorded with the call.
  EXPECT_EQ(host.CallsTo("CanLoginAgain")[1].reply, "00");
}

TEST(TestHostReplies, RecordsGoBackAsTheirLayoutsHaveThem) {
  TestHost host;
  HostApi& api = host.Api();
  host.ReplyRecords("GetFriendList", std::vector<FriendEntry>{{1, "一"}, {2, "two"}});
  std::vector<FriendEntry> friends;
  ASSERT_EQ(api.GetFriendList(10001, friends), 2);
  EXPECT_EQ(friends[0].id, 1);
  EXPECT_EQ(friends[0].text1, "一");
  EXPECT_EQ(friends[1].text1, "two");

  // The member list carries number4, the member details number5.
  const MemberEntry member{5, "a", "b", "c", 1, 2, 3, 4, 5};
  host.ReplyRecords("GetGroupMembers", {member});
  host.ReplyRecord("GetGroupMember", member);
  std::vector<MemberEntry> members;
  ASSERT_EQ(api.GetGroupMembers(1, 2, members), 1);
  EXPECT_EQ(members[0].number4, 4);
  EXPECT_EQ(members[0].number5, 0);
  MemberEntry details;
  ASSERT_TRUE(api.GetGroupMember(1, 2, 5, details));
  EXPECT_EQ(details.text3, "c");
  EXPECT_EQ(details.number4, 0);
  EXPECT_EQ(details.number5, 5);

  // A feed's empty text3 reads as "Unknown", as from the host.
  host.ReplyRecords("GetLatestFeeds", std::vector<FeedEntry>{{9, "t1", 3, "t2", ""}});
  std::vector<FeedEntry> feeds;
  ASSERT_EQ(api.GetLatestFeeds(1, feeds), 1);
  EXPECT_EQ(feeds[0].text3, "Unknown");

  host.ReplyRecord("GetGroupInfo", GroupEntry{123, "群", 40});
  GroupEntry group;
  ASSERT_TRUE(api.GetGroupInfo(1, 123, group));
  EXPECT_EQ(group.text1, "群");
  EXPECT_EQ(group.number1, 40);
}

// A canned reply is checked against its function when it is given, not when the call is made, so
// the mistake surfaces at the line that made it.
TEST(TestHostReplies, ThatDoNotFitTheFunctionAreRefused) {
  TestHost host;
  const struct {
    const char* what;
    std::function<void()> reply;
  } cases[] = {
      {"an unknown function", [&] { host.ReplyOk("NoSuchMethod", true); }},
      {"ok for a text", [&] { host.ReplyOk("GetFrameworkAccounts", true); }},
      {"a text for ok", [&] { host.ReplyText("BringOnline", "yes"); }},
      {"a number for sent", [&] { host.ReplyNumber("SendGroupMessage", 1); }},
      {"a status beyond a byte", [&] { host.ReplyNumber("QrAssistedLoginHeartbeat", 256); }},
      {"an int32 beyond 32 bits", [&] { host.ReplyNumber("GetStrangerLevel", 1LL << 40); }},
      {"friends for the group list", [&] { host.ReplyRecords("GetGroupList", std::vector<FriendEntry>{}); }},
      {"no for ok", [&] { host.ReplyNo("BringOnline"); }},
  };
  for (const auto& c : cases) EXPECT_THROW(c.reply(), std::invalid_argument) << c.what;
  host.ReplyRaw("BringOnline", "01");  // anything goes as the host's own text
  EXPECT_TRUE(host.Api().BringOnline(1));
}

TEST(TestHostPushes, BuildTheRecordFromNamedFields) {
  TestHost host;
  Probe probe;
  // The push builds the record, hands it to the handler and also returns the decoded event, so
  // tests can look at the fields without storing them in the handler.
  const GroupMessageEvent m =
      host.PushGroupMessage(probe, {{"long1", 10001}, {"long2", 123}, {"long3", 456}, {"text1", "你好"}, {"text4", "x"}});
  EXPECT_EQ(probe.group_messages, 1);
  EXPECT_EQ(m.long1, 10001);
  EXPECT_EQ(m.long2, 123);
  EXPECT_EQ(m.long3, 456);
  EXPECT_EQ(m.text1, "你好");
  EXPECT_EQ(m.text4, "x");
  // A field that is not named is zero in the event.
  EXPECT_EQ(m.int5, 0);

  // A group event carries long3 fourth on the wire, a friend event seventh:
  // both come back in the field they were given for.
  const GroupEvent g = host.PushGroupEvent(probe, {{"eventType", 3001}, {"long2", 7}, {"long3", 5}});
  // The values of long2 and long3 differ, so an exchange of the two would be noticed for either
  // kind of event.
  EXPECT_EQ(std::make_tuple(g.eventType, g.long2, g.long3), std::make_tuple(3001, 7, 5));
  const FriendEvent f = host.PushFriendEvent(probe, {{"eventType", 2005}, {"long2", 7}, {"long3", 5}});
  EXPECT_EQ(std::make_tuple(f.eventType, f.long2, f.long3), std::make_tuple(2005, 7, 5));
  // An i16 of 65535 is -1; the temporary message's inner long1 is widened.
  EXPECT_EQ(host.PushSelfEvent(probe, {{"eventType", 65535}}).eventType, -1);
  const TempMessageEvent t = host.PushTempMessage(probe, {{"inner.kind", 2}, {"inner.long1", -1}, {"text1", "t"}});
  EXPECT_EQ(t.inner.kind, 2);
  EXPECT_EQ(t.inner.long1, -1);
  EXPECT_EQ(host.PushFriendMessage(probe, {{"text1", "hi"}}).text1, "hi");
}

TEST(TestHostPushes, RefuseFieldsTheRecordLacks) {
  TestHost host;
  Probe probe;
  // The four refusals are an unknown name, a number for a text field, a text for a number field,
  // and one field given twice. All are raised before the handler is called, so the count stays 0.
  EXPECT_THROW(host.PushGroupMessage(probe, {{"long9", 1}}), std::invalid_argument);
  EXPECT_THROW(host.PushGroupMessage(probe, {{"text1", 1}}), std::invalid_argument);
  EXPECT_THROW(host.PushGroupMessage(probe, {{"long1", "x"}}), std::invalid_argument);
  EXPECT_THROW(host.PushGroupMessage(probe, {{"long1", 1}, {"long1", 2}}), std::invalid_argument);
  EXPECT_EQ(probe.group_messages, 0);
}

TEST(TestHostPushes, NameFieldsByWhatTheyMeanAsAScenarioDoes) {
  TestHost host;
  Probe probe;
  const GroupMessageEvent m =
      host.PushGroupMessage(probe, {{"account", 10001}, {"group", 123}, {"from", 456}, {"text", "ping"}, {"int5", 9}});
  EXPECT_EQ(std::make_tuple(m.long1, m.long2, m.long3, m.text1, m.int5),
            std::make_tuple(10001, 123, 456, GbkText("ping"), 9));
  const FriendMessageEvent f = host.PushFriendMessage(probe, {{"account", 1}, {"from", 2}, {"text", "a"}});
  // In a friend message the sender is long2, not long3 as in a group message, so the same name
  // "from" fills a different field and long3 stays 0.
  EXPECT_EQ(std::make_tuple(f.long1, f.long2, f.long3, f.text1), std::make_tuple(1, 2, 0, GbkText("a")));
  const TempMessageEvent t =
      host.PushTempMessage(probe, {{"account", 1}, {"kind", 2}, {"group", 3}, {"from", 4}, {"text", "b"}});
  EXPECT_EQ(std::make_tuple(t.long1, t.inner.kind, t.long2, t.long3, t.text1),
            std::make_tuple(1, 2, 3, 4, GbkText("b")));
  // A group event's sender is long3, fourth on the wire; a friend event's is long2.
  const GroupEvent g = host.PushGroupEvent(probe, {{"account", 1}, {"type", 3001}, {"group", 7}, {"from", 5}, {"text", "c"}});
  EXPECT_EQ(std::make_tuple(g.long1, g.eventType, g.long2, g.long3, g.text1),
            std::make_tuple(1, 3001, 7, 5, GbkText("c")));
  const FriendEvent e = host.PushFriendEvent(probe, {{"account", 1}, {"type", 2005}, {"from", 5}, {"text", "d"}});
  EXPECT_EQ(std::make_tuple(e.long1, e.eventType, e.long2, e.long3, e.text1),
            std::make_tuple(1, 2005, 5, 0, GbkText("d")));
  const SelfEvent self = host.PushSelfEvent(probe, {{"account", 1}, {"type", 2}, {"text", "上线"}});
  EXPECT_EQ(std::make_tuple(self.long1, self.eventType, self.text1), std::make_tuple(1, 2, GbkText("上线")));
}

TEST(TestHostPushes, RefuseBothNamesOfOneFieldAndListTheFieldsForAnUnknownOne) {
  TestHost host;
  Probe probe;
  const struct {
    std::function<void()> push;
    const char* message;
  } cases[] = {
      {[&] { host.PushGroupMessage(probe, {{"account", 1}, {"long1", 2}}); }, "TestHost: long1 is given twice"},
      {[&] { host.PushGroupMessage(probe, {{"text1", "a"}, {"text", "b"}}); }, "TestHost: text is given twice"},
      {[&] { host.PushGroupMessage(probe, {{"account", "x"}}); }, "TestHost: account is a number"},
      {[&] { host.PushGroupMessage(probe, {{"account", 10001}, {"grop", 123}}); },
       "TestHost: no field grop (did you mean group?); the fields of PushGroupMessage: long1 (account) short1 int1 "
       "int2 int3 long2 (group) long3 (from) text1 (text) long4 text2 int4 text3 int5 text4"},
      {[&] { host.PushSelfEvent(probe, {{"group", 1}}); },
       "TestHost: no field group; the fields of PushSelfEvent: long1 (account) eventType (type) text1 (text)"},
      {[&] { host.PushGroupMessage(probe, {{"acount", 1}}); },
       "TestHost: no field acount (did you mean account?); the fields of PushGroupMessage: long1 (account) short1 "
       "int1 int2 int3 long2 (group) long3 (from) text1 (text) long4 text2 int4 text3 int5 text4"},
  };
  for (const auto& c : cases) {
    try {
      c.push();
      ADD_FAILURE() << "not refused: " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_EQ(probe.group_messages, 0);
}

TEST(TestHostPushes, ChannelMessagesReachOnlyHandlersThatWantThem) {
  TestHost host;
  Probe probe;
  // The result tells whether the packet was delivered. The handler's wish is asked again on each
  // push, so setting the flag below is enough for the same packet to arrive.
  EXPECT_FALSE(host.PushChannelMessage(probe, {1, 2}));
  EXPECT_TRUE(probe.channel.empty());
  probe.wants_channel = true;
  EXPECT_TRUE(host.PushChannelMessage(probe, {1, 2}));
  EXPECT_EQ(probe.channel, (ByteBuffer{1, 2}));
}

TEST(TestHostLifecycle, HandlersGetTheTestHostsClient) {
  TestHost host;
  Probe probe;
  probe.on_enable = [](HostApi& h) { h.OutputLog("on"); };
  probe.on_disable = [](HostApi& h) { h.OutputLog("off"); };
  probe.on_menu = [](HostApi& h) { h.OutputLog("menu"); };
  host.Enable(probe);
  host.Menu(probe);
  host.Disable(probe);
  // The hooks write through the client they are passed, and the lines appear in this host's log,
  // so it is the same client. Their order follows the calls above, with the menu before the
  // disabling.
  EXPECT_EQ(host.Logs(), (std::vector<GbkText>{"on", "menu", "off"}));
}

TEST(TestHostWorker, EachWaitIsAnsweredByTheTest) {
  TestHost host;
  Probe probe;
  std::vector<bool> stop_seen;
  probe.worker = [&](WorkerContext& c) {
    int pass = 0;
    do {
      c.Host().OutputLog("pass " + std::to_string(++pass));
      stop_seen.push_back(c.StopRequested());
    } while (c.Wait(1500ms));
    stop_seen.push_back(c.StopRequested());
    EXPECT_FALSE(c.Wait(10ms));  // after the stop every wait says so
  };
  // Two waits are answered with "go on" and the third with "stop". The worker thus makes three
  // passes, then waits once more for 10 ms, which gives four recorded waits: those after the stop
  // are listed as well.
  const std::vector<std::chrono::milliseconds> waits = host.RunWorker(probe, 2);
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{1500ms, 1500ms, 1500ms, 10ms}));
  EXPECT_EQ(host.Logs(), (std::vector<GbkText>{"pass 1", "pass 2", "pass 3"}));
  // The three entries from inside the loop come before the refused wait, so they are false; the
  // one written after the loop is true.
  EXPECT_EQ(stop_seen, (std::vector<bool>{false, false, false, true}));
}

TEST(TestHostWorker, TheTestActsBetweenWaits) {
  TestHost host;
  Probe probe;
  probe.worker = [](WorkerContext& c) {
    while (c.Wait(100ms)) {
      if (c.Host().CanLoginAgain(10001)) c.Host().BringOnline(10001);
    }
  };
  host.ReplyOk("CanLoginAgain", false);
  const std::vector<std::chrono::milliseconds> waits = host.RunWorker(probe, [&](int index, std::chrono::milliseconds) {
    if (index == 1) host.ReplyOk("CanLoginAgain", true);
    return index < 3;
  });
  EXPECT_EQ(waits.size(), 4u);
  EXPECT_EQ(host.CallsTo("CanLoginAgain").size(), 3u);
  EXPECT_EQ(host.CallsTo("BringOnline").size(), 2u);  // after the second wait on
}

// A worker that goes on after its stop fails its test after a bounded number
// of waits, status checks or host calls, whatever it does with the error.
TEST(TestHostWorker, ThatKeepsRunningAfterItsStopFailsTheTest) {
  const struct {
    const char* what;
    std::function<void(WorkerContext&)> worker;
    const char* counted;
  } cases[] = {
      {"waits on", [](WorkerContext& c) { for (;;) c.Wait(1s); }, "more than 10 waits"},
      {"polls on", [](WorkerContext& c) { for (c.Wait(1s);;) c.StopRequested(); }, "more than 100 StopRequested"},
      {"calls on",
       [](WorkerContext& c) {
         c.Wait(1s);
         for (;;) c.Host().OutputLog("still here");
       },
       "more than 100 host calls"},
      {"swallows the error",
       [](WorkerContext& c) {
         for (int i = 0; i < 1000; ++i) {
           try {
             c.Wait(1s);
           } catch (...) {
           }
         }
       },
       "more than 10 waits"},
  };
  for (const auto& c : cases) {
    TestHost host;
    Probe probe;
    probe.worker = c.worker;
    try {
      host.RunWorker(probe, 0);
      ADD_FAILURE() << c.what << ": not failed";
    } catch (const TestHost::WorkerKeptRunning& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr("the worker keeps running after its stop request")) << c.what;
      EXPECT_THAT(e.what(), testing::HasSubstr(c.counted)) << c.what;
    }
  }
  // A last round after the stop is no fault.
  TestHost host;
  Probe probe;
  probe.worker = [](WorkerContext& c) {
    while (c.Wait(1s)) {
    }
    for (int i = 0; i < 5; ++i) c.Host().OutputLog("done");
    c.Wait(1ms);
  };
  EXPECT_NO_THROW(host.RunWorker(probe, 2));
}

TEST(TestHostWorker, IsRefusedWhenTheShellWouldNotStartIt) {
  TestHost host;
  Probe probe;
  probe.has_worker = false;
  bool ran = false;
  probe.worker = [&](WorkerContext&) { ran = true; };
  // A handler that reports no worker is refused with a logic_error before its RunWorker is
  // entered. The flag proves that the worker's body did not start first and fail afterwards.
  EXPECT_THROW(host.RunWorker(probe, 1), std::logic_error);
  EXPECT_FALSE(ran);
}

}  // namespace
