// The simulator's reading of host calls and writing of replies, against the
// plug-in's own host client: calls HostApi really makes, decoded by the
// catalogue into named, typed arguments and matched against expectations;
// readable replies that HostApi reads back into the records they describe.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "bridge/host_fixture.h"
#include "hostsim/decoded_call.h"
#include "hostsim/typed_reply.h"

namespace {

using hostsim::DecodedCall;
using hostsim::Word;

// Collects the decoded form of host calls made through api_. The observer set in SetUp appends to
// decoded_, OnlyCall empties it and runs one action, and the tests then compare the call left
// there with rendered text or with parsed expectations.
class CallDecoding : public test::HostBridge {
 protected:
  // The base SetUp runs before the observer is set on host_. The observer captures this and writes
  // to decoded_, so both must live as long as calls are made.
  void SetUp() override {
    HostBridge::SetUp();
    // Decoded during the call, as the simulator does, while memrefs point at live bytes.
    host_.SetCallObserver([this](const hostsim::HostCall& call) { decoded_.push_back(hostsim::DecodeCall(call)); });
  }
  // The one call the action makes, decoded.
  DecodedCall OnlyCall(const std::function<void(HostApi&)>& action) {
    // Drops what earlier calls in the same test left behind, so that index 0 is the call of this
    // action.
    decoded_.clear();
    action(api_);
    EXPECT_EQ(decoded_.size(), 1u);
    // EXPECT_EQ records a failure but does not return, so an action that made no call still
    // arrives here. The empty check keeps index 0 from being read then; the caller gets a default
    // DecodedCall. After several calls the first is returned, with the failure already recorded.
    return decoded_.empty() ? DecodedCall() : decoded_[0];
  }
  // The words of a scenario step's text.
  static std::vector<Word> Words(const std::string& text, hostsim::WordOptions options) {
    // EXPECT_TRUE is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one. After a failed split the caller gets whatever words holds.
    std::vector<Word> words;
    std::string error;
    EXPECT_TRUE(hostsim::SplitWords(text, options, words, error)) << error;
    return words;
  }

  std::vector<DecodedCall> decoded_;
};

TEST_F(CallDecoding, NamesAndTypesTheArgumentsOfRealCalls) {
  struct Case {
    std::function<void(HostApi&)> call;
    const char* name;
    const char* arguments;
  };
  const ByteBuffer picture = {0x89, 0x50, 0x4E, 0x47};
  // The expected text shows one notation per kind of argument: texts quoted with quotes and
  // newlines escaped, bytes as hex in angle brackets, lists in square brackets, and pairs joined
  // by a colon, so {{3, 5}, {4, -7}} becomes [3:5,4:-7]. A call without arguments renders as an
  // empty string.
  const Case cases[] = {
      {[](HostApi& h) { h.SendGroupMessage(10001, 123, "pong"); }, "发送消息_群聊",
       "account=10001 group=123 text=\"pong\""},
      {[](HostApi& h) { h.OutputLog("a \"quoted\" 中文\n", -1); }, "输出日志",
       "number=-1 text=\"a \\\"quoted\\\" 中文\\n\""},
      {[](HostApi& h) { h.InviteToGroup(1, 2, {3, 4}); }, "群聊_邀请好友", "account=1 group=2 friends=[3,4]"},
      {[](HostApi& h) { h.CollectGroupPayments(1, 2, "t", {{3, 5}, {4, -7}}); }, "群聊_收钱_指定金额",
       "account=1 group=2 title=\"t\" entries=[3:5,4:-7]"},
      {[&](HostApi& h) { h.UploadGroupPicture(1, 2, 7, picture); }, "群聊_上传图片",
       "account=1 group=2 number=7 picture=<89 50 4E 47>"},
      {[](HostApi& h) { h.SendFunctionPacket(1, 2, "x", {0xAB}, 3); }, "发送功能包",
       "account=1 number1=2 text=\"x\" bytes=<AB> number2=3"},
      {[](HostApi& h) { h.HandleGroupRequest(1, 2, 3, 4, 5, 6, 7, true); }, "群聊_处理验证请求",
       "account=1 number1=2 number2=3 long1=4 long2=5 long3=6 number3=7 reason=\"\" flag=true"},
      {[](HostApi& h) { h.GetLevelAcceleration(999); }, "自身_取等级加速情况", "account=999"},
      {[](HostApi& h) { h.GetFrameworkAccounts(); }, "取框架QQ", ""},
      {[](HostApi& h) { h.UidToUin("abc"); }, "UidToUin", "user_id=\"abc\""},
  };
  for (const Case& c : cases) {
    const DecodedCall call = OnlyCall(c.call);
    EXPECT_EQ(call.call.name, c.name);
    EXPECT_EQ(hostsim::RenderArguments(call), c.arguments) << c.name;
  }
}

TEST(CallDecodingOfPackets, ShortAndLongPacketsAreShownAsSuch) {
  hostsim::HostCall call;
  call.name = "发送消息_群聊";
  // Numbers are big-endian: the first eight bytes end in 0x27 0x11, which is 10001. The group
  // needs eight bytes too and finds two, so it and the text after it show as a question mark.
  call.packet = {0, 0, 0, 0, 0, 0, 0x27, 0x11, 0, 0};  // the account, then two bytes of the group
  EXPECT_EQ(hostsim::RenderArguments(hostsim::DecodeCall(call)),
            "account=10001 group=? text=? (the packet ends early)");
  call.name = "账号_上线";
  // The function's one argument takes eight bytes and gives 1; the ninth byte, 0xFF, belongs to no
  // argument and is counted as left over.
  call.packet = {0, 0, 0, 0, 0, 0, 0, 1, 0xFF};
  EXPECT_EQ(hostsim::RenderArguments(hostsim::DecodeCall(call)), "account=1 (+1 bytes left over)");
  // The packet is still the nine bytes set above. With no argument list to read them by, they are
  // printed whole as hex.
  call.name = "自选函数";  // offered by a scenario, unknown to the catalogue
  EXPECT_EQ(hostsim::RenderArguments(hostsim::DecodeCall(call)), "packet=<00 00 00 00 00 00 00 01 FF>");
}

// Expectations pick an argument by its name, so a name used twice within one function would leave
// unclear which one is meant.
TEST(CallArguments, EveryFunctionNamesEachItemOnce) {
  for (int slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    // A fresh set for each slot: the same name may appear in different functions, just not twice
    // in one.
    std::set<std::string_view> names;
    for (int i = 0; i < HostFunctionAt(slot).items.count; ++i) {
      const std::string_view name = HostFunctionAt(slot).items.name[i];
      EXPECT_FALSE(name.empty()) << slot;
      EXPECT_TRUE(names.insert(name).second) << HostFunctionAt(slot).name << ": " << name << " twice";
    }
  }
}

TEST_F(CallDecoding, MatchesExpectationsByValueNotBySpelling) {
  struct Case {
    const char* wanted;
    bool matches;
    const char* difference;
  };
  const DecodedCall call = OnlyCall([](HostApi& h) { h.SendGroupMessage(10001, -1, "pong 中文"); });
  // Only the fields written are compared, so a lone text~= passes whatever account and group are.
  // The ~= form looks for a part of the text and is case-sensitive: PONG is not found in pong.
  const Case cases[] = {
      {"account=10001 group=-1 text=\"pong 中文\"", true, ""},
      {"group=4294967295", false, "group is -1, not 4294967295"},  // an i64: every bit counts
      {"text~=中文", true, ""},
      {"text~=PONG", false, "text is \"pong 中文\", without \"PONG\""},
      {"text=pong", false, "text is \"pong 中文\", not \"pong\""},
      {"account=10002", false, "account is 10001, not 10002"},
  };
  for (const Case& c : cases) {
    std::vector<hostsim::Wanted> wanted;
    for (const Word& w : Words(c.wanted, {.pairs = true})) {
      hostsim::Wanted one;
      std::string error;
      // The function is passed along because it decides which names exist and how a value is read.
      // ASSERT stops the test here, so that no half-parsed expectation is matched.
      ASSERT_TRUE(hostsim::ParseWanted(call.function, w, one, error)) << error;
      wanted.push_back(one);
    }
    // Starts empty and is expected to stay so on a match, which is why the matching cases carry ""
    // as their difference.
    std::string difference;
    EXPECT_EQ(hostsim::Matches(call, wanted, &difference), c.matches) << c.wanted;
    EXPECT_EQ(difference, c.difference) << c.wanted;
  }
  // An i32 may be written by its unsigned value.
  const DecodedCall log = OnlyCall([](HostApi& h) { h.OutputLog("x", -1); });
  hostsim::Wanted number;
  std::string error;
  // 4294967295 is 2^32 - 1, whose 32 bits are those of -1, so the two are equal for an i32. The
  // group above is 64 bits wide, where the same spelling is a different number.
  ASSERT_TRUE(hostsim::ParseWanted(log.function, Words("number=4294967295", {.pairs = true})[0], number, error));
  EXPECT_TRUE(hostsim::Matches(log, {number}));
}

TEST(CallDecodingOfPackets, RefusesExpectationsTheFunctionCannotMeet) {
  const HostFunction* send = hostsim::FindHostFunction("发送消息_群聊");
  ASSERT_NE(send, nullptr);
  const char* const wrong[][2] = {
      {"txt=pong", "发送消息_群聊 has no argument txt (did you mean text?); its arguments: account group text"},
      {"group=abc", "group: abc is not a number"},
      {"group~=1", "group~= is for texts; group is a number"},
      {"pong", "expected field=value, not pong"},
  };
  for (const auto& [text, message] : wrong) {
    std::vector<Word> words;
    std::string error;
    // Splitting has to succeed even for the wrong expectations, so that the refusal checked below
    // comes from ParseWanted. Each row is a single word, hence words[0].
    ASSERT_TRUE(hostsim::SplitWords(text, {.pairs = true}, words, error));
    hostsim::Wanted wanted;
    EXPECT_FALSE(hostsim::ParseWanted(send, words[0], wanted, error)) << text;
    EXPECT_EQ(error, message);
  }
}

// ---- readable replies --------------------------------------------------------------

TEST_F(CallDecoding, ReadableRepliesReachTheHostClientAsTheRecordsTheyDescribe) {
  // Encodes a reply written as in a scenario and installs it for the named function until the next
  // answer for that name. An ASSERT in here leaves only the lambda: the test goes on, and the
  // reads that follow then fail as well.
  const auto answer = [&](const char* name, const std::string& reply) {
    const HostFunction* f = hostsim::FindHostFunction(name);
    ASSERT_NE(f, nullptr);
    hostsim::ScriptedReply encoded;
    std::string error;
    ASSERT_TRUE(hostsim::EncodeReply(*f, Words(reply, {.separators = true}), encoded, error)) << error;
    host_.SetReply(name, encoded);
    // Printed back in the form it was written in.
    EXPECT_EQ(hostsim::RenderReply(f, encoded), reply);
  };

  // The semicolon separates records, which the separators option lets SplitWords recognise; the
  // quotes keep the space in the second name inside one text. The client returns the number of
  // records, 2.
  answer("自身_取好友列表", "5 \"AB\"; 6 \"小 北\"");
  std::vector<FriendEntry> friends;
  // ASSERT rather than EXPECT, since the lines below index the vector and must not run when it is
  // shorter.
  ASSERT_EQ(api_.GetFriendList(1, friends), 2);
  EXPECT_EQ(friends[0].id, 5);
  EXPECT_EQ(friends[0].text1, "AB");
  EXPECT_EQ(friends[1].text1, "小 北");

  answer("群聊_取成员列表", "7 \"a\" \"b\" \"c\" 1 2 3 4");
  std::vector<MemberEntry> members;
  ASSERT_EQ(api_.GetGroupMembers(1, 2, members), 1);
  EXPECT_EQ(members[0].text3, "c");
  EXPECT_EQ(members[0].number4, 4);

  // The record looks like that of the member list, but its last number lands in number5 and
  // number4 stays 0, whereas the list puts it in number4.
  answer("群聊_取成员信息", "7 \"a\" \"b\" \"c\" 1 2 3 5");
  MemberEntry member;
  ASSERT_TRUE(api_.GetGroupMember(1, 2, 7, member));
  EXPECT_EQ(member.number5, 5);
  EXPECT_EQ(member.number4, 0);
  // The word none describes a missing record, which the client reports by returning false.
  answer("群聊_取成员信息", "none");
  EXPECT_FALSE(api_.GetGroupMember(1, 2, 7, member));

  answer("自身_取空间最新动态", "9 \"t1\" -3 \"t2\" \"\"");
  std::vector<FeedEntry> feeds;
  ASSERT_EQ(api_.GetLatestFeeds(1, feeds), 1);
  EXPECT_EQ(feeds[0].number1, -3);
  EXPECT_EQ(feeds[0].text3, "Unknown");  // an empty text3 reads so

  // The empty list is nothing after the colon; it prints as (the empty list).
  const HostFunction* requests = hostsim::FindHostFunction("好友_取验证请求列表_过滤");
  hostsim::ScriptedReply empty;
  std::string error;
  ASSERT_TRUE(hostsim::EncodeReply(*requests, {}, empty, error));
  EXPECT_EQ(empty.text, "00 00 00 00");
  EXPECT_EQ(hostsim::RenderReply(requests, empty), "(the empty list)");

  answer("群聊_取管理员列表", "3; 4");
  std::vector<int64_t> admins;
  EXPECT_EQ(api_.GetGroupAdmins(1, 2, admins), 2);
  EXPECT_EQ(admins, (std::vector<int64_t>{3, 4}));

  answer("群聊_取群聊信息", "123 \"群\" 50");
  GroupEntry group;
  ASSERT_TRUE(api_.GetGroupInfo(1, 123, group));
  EXPECT_EQ(group.text1, "群");
  EXPECT_EQ(group.number1, 50);

  answer("发送消息_群聊", "42 7");
  int32_t n1 = 0, n2 = 0;
  EXPECT_TRUE(api_.SendGroupMessage(1, 2, "x", &n1, &n2));
  // Checks both numbers and their order at once: 42 * 100 + 7 is 4207, while swapped values would
  // give 742.
  EXPECT_EQ(n1 * 100 + n2, 4207);

  answer("账号_可否二次登录", "true");
  EXPECT_TRUE(api_.CanLoginAgain(1));
  answer("群聊_上传图片", "\"pic id\"");
  EXPECT_EQ(api_.UploadGroupPicture(1, 2, 3, {1}), "pic id");
  answer("自身_取陌生人等级", "-5");
  EXPECT_EQ(api_.GetStrangerLevel(1, 2), -5);
  answer("发送功能包", "\"not hex\"");  // rawText: handed over as written
  EXPECT_EQ(api_.SendFunctionPacket(1, 2, "", {}, 3), "not hex");
}

TEST(ReadableReplies, RefuseARecordOfTheWrongShape) {
  // Each row breaks one rule of the reply's shape: a missing field, a wrong type, too few numbers,
  // a reply where none is read, or an unquoted space that makes two words of one text.
  const char* const wrong[][2] = {
      {"自身_取好友列表", "5"},              // a friend is <id> <text1>
      {"自身_取好友列表", "x \"AB\""},       // the id is a number
      {"账号_可否二次登录", "yes"},
      {"发送消息_群聊", "42"},                // two numbers, or none
      {"输出日志", "true"},                   // reads no reply
      {"取框架名称", "two words"},           // a text with spaces is quoted
  };
  for (const auto& [name, reply] : wrong) {
    std::vector<Word> words;
    std::string error;
    ASSERT_TRUE(hostsim::SplitWords(reply, {.separators = true}, words, error));
    hostsim::ScriptedReply encoded;
    EXPECT_FALSE(hostsim::EncodeReply(*hostsim::FindHostFunction(name), words, encoded, error)) << name << reply;
    // The wording is left open here; a refusal only has to come with some message.
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
