// HostApi against the simulated host: the packets of cases from the host's
// function list, every reply kind, the records and lists, the by-address form,
// missing functions, and replies that lie about their size.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "bridge/host_api_connection.h"
#include "bridge/host_call.h"
#include "bridge/host_connection.h"
#include "host_fixture.h"
#include "table/hash_table.h"
#include "test_support.h"

namespace {

using hostsim::ScriptedReply;

// Adds nothing itself; the host, the connected api and the helpers the tests call are inherited.
// The class gives the tests their suite name.
class HostApiTest : public test::HostBridge {};

// ---- packets -------------------------------------------------------------------

struct PacketCase {
  // Printed when the case fails, since several cases share one host function.
  const char* what;
  // The host function that must have received the call.
  const char* name;
  // Takes the api as a parameter, so the lambdas in the table need not capture the fixture.
  std::function<void(HostApi&)> call;
  // Written as BytesToHexText writes it, upper case with single spaces, because it is compared as
  // text. An empty string stands for a packet without bytes.
  const char* packet;  // hex text
};

TEST_F(HostApiTest, SendsThePacketsOfTheHostsFunctionList) {
  // Numbers go out high byte first: 999 is 03 E7 at the end of eight bytes. A text has its length
  // in four bytes before it, so "ab" is 00 00 00 02 61 62, but the uid is sent bare. The amount 5
  // is sent as 500, hence 01 F4.
  const PacketCase cases[] = {
      {"online 999", "账号_上线", [](HostApi& h) { h.BringOnline(999); }, "00 00 00 00 00 00 03 E7"},
      {"may log in again 999", "账号_可否二次登录", [](HostApi& h) { h.CanLoginAgain(999); },
       "00 00 00 00 00 00 03 E7"},
      {"log ab", "输出日志", [](HostApi& h) { h.OutputLog("ab"); }, "00 00 00 00 00 00 00 02 61 62"},
      {"log empty, 7", "输出日志", [](HostApi& h) { h.OutputLog("", 7); }, "00 00 00 07 00 00 00 00"},
      {"accounts", "取框架QQ", [](HostApi& h) { h.GetFrameworkAccounts(); }, ""},
      {"uid abc", "UidToUin", [](HostApi& h) { h.UidToUin("abc"); }, "61 62 63"},
      {"invite 3, 4", "群聊_邀请好友", [](HostApi& h) { h.InviteToGroup(1, 2, {3, 4}); },
       "00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 02 00 00 00 02 "
       "00 00 00 00 00 00 00 03 00 00 00 00 00 00 00 04"},
      {"invite nobody", "群聊_邀请好友", [](HostApi& h) { h.InviteToGroup(1, 2, {}); },
       "00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 02 00 00 00 00"},
      {"signature, number left out", "自身_发布个性签名", [](HostApi& h) { h.PublishSignature(1, "s"); },
       "00 00 00 00 00 00 00 01 00 00 00 01 73 00 00 00 01"},
      {"group request, text left out", "群聊_处理验证请求",
       [](HostApi& h) { h.HandleGroupRequest(1, 2, 3, 4, 5, 6, 7, true); },
       "00 00 00 00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 00 00 00 00 04 "
       "00 00 00 00 00 00 00 05 00 00 00 00 00 00 00 06 00 00 00 07 00 00 00 00 01"},
      {"filtered group request, text left out", "群聊_处理验证请求_过滤",
       [](HostApi& h) { h.HandleGroupRequestFiltered(1, 2, 3, 4, 5, 6, 7, false); },
       "00 00 00 00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 00 00 00 00 04 "
       "00 00 00 00 00 00 00 05 00 00 00 00 00 00 00 06 00 00 00 07 00 00 00 00 00"},
      {"collect 5", "群聊_收钱_指定金额",
       [](HostApi& h) { h.CollectGroupPayments(1, 2, "", {{3, 5}}); },
       "00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 01 "
       "00 00 00 00 00 00 00 03 00 00 01 F4"},
  };
  for (const PacketCase& c : cases) {
    c.call(api_);
    EXPECT_EQ(OnlyPacket(c.name), c.packet) << c.what;
  }
}

// HeapAlloc refusing blocks larger than a page, so that a packet writer cannot
// grow while small blocks still come.
auto* const g_heap_alloc = reinterpret_cast<decltype(&HeapAlloc)>(test::Kernel32Function("HeapAlloc"));
// Has HeapAlloc's signature so that it can stand in its import slot. Smaller requests go on
// through the saved address; a call by name would use the patched slot and end up here again.
LPVOID WINAPI RefuseLargeBlocks(HANDLE heap, DWORD flags, SIZE_T size) {
  return size > 4096 ? nullptr : g_heap_alloc(heap, flags, size);
}

// A collection goes into the packet whole or not at all: its count must not
// promise entries a failed growth left out.
TEST_F(HostApiTest, CollectionIsWrittenWholeOrNotAtAll) {
  // The text brings the packet to 2040 of the writer's first 2048 bytes: the
  // count of three entries would fit there, their 36 bytes would not.
  const GbkText text(2020, 'x');
  // Two eight-byte ids, a four-byte length and 2020 characters make the 2040 bytes. With the count
  // it would be 2044, still within 2048; with three entries of 12 bytes it is 2080 and the writer
  // has to grow.
  const std::vector<CollectionEntry> entries = {{3, 5}, {4, 6}, {5, 7}};
  {
    // Kept in a block of its own so that the import is restored before the second call, which has
    // to succeed.
    const test::ImportPatch refuse(GetModuleHandleA(nullptr), test::Kernel32Function("HeapAlloc"),
                                   reinterpret_cast<const void*>(&RefuseLargeBlocks));
    // If no slot was patched, nothing would be refused and the rest of the test would prove
    // nothing.
    ASSERT_GT(refuse.slots(), 0u);
    api_.CollectGroupPayments(1, 2, text, entries);
  }
  std::vector<hostsim::HostCall> calls = TakeCalls();
  ASSERT_EQ(calls.size(), 1u);
  // The call still goes out, ending right after the text: not even the count is there.
  EXPECT_EQ(calls[0].packet.size(), 2040u);

  api_.CollectGroupPayments(1, 2, text, entries);
  calls = TakeCalls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].packet.size(), 2040u + 4 + 3 * 12);
  // The 16 bytes from offset 2040 are the count 3, the first id 3 and its amount, 5 * 100 =
  // 0x01F4.
  EXPECT_EQ(BytesToHexText(ByteBuffer(calls[0].packet.begin() + 2040, calls[0].packet.begin() + 2056)),
            "00 00 00 03 00 00 00 00 00 00 00 03 00 00 01 F4");
}

TEST_F(HostApiTest, VoiceUploadFlagsDefaultToTrue) {
  const ByteBuffer voice = {0xAA};
  // Gives -1 when there is no call or no byte, which can match neither flag value. It uses EXPECT
  // because ASSERT cannot be used in a function that returns a value. Each use expects a single
  // call, so the record must be empty again after TakeCalls.
  const auto last_byte = [&](const char* name) {
    const std::vector<hostsim::HostCall> calls = TakeCalls();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.empty() ? "" : calls[0].name, name);
    return calls.empty() || calls[0].packet.empty() ? -1 : calls[0].packet.back();
  };
  api_.UploadGroupVoice(1, 2, voice, 3);
  EXPECT_EQ(last_byte("群聊_上传语音"), 1);
  // The explicit false shows that the last byte really is the flag and not a constant 1.
  api_.UploadGroupVoice(1, 2, voice, 3, false);
  EXPECT_EQ(last_byte("群聊_上传语音"), 0);
  api_.UploadFriendVoice(1, 2, voice);
  EXPECT_EQ(last_byte("好友_上传语音"), 1);
}

TEST_F(HostApiTest, MemRefPointsAtTheCallersBytesDuringTheCall) {
  const ByteBuffer picture = {0x89, 0x50, 0x4E, 0x47};
  ByteBuffer seen;
  // The packet holds only an address and a size, so the bytes have to be copied while the call is
  // still running.
  host_.SetCallObserver([&](const hostsim::HostCall& c) {
    // Read in place, as the host does, while the call runs.
    const ByteBuffer& p = c.packet;
    // Bytes 0 to 15 are the two ids; the address follows in 16 to 19 and the size in 20 to 23,
    // both high byte first.
    const uint32_t address = p[16] << 24 | p[17] << 16 | p[18] << 8 | p[19];
    const uint32_t size = p[20] << 24 | p[21] << 16 | p[22] << 8 | p[23];
    // Four bytes hold a whole pointer only in a 32-bit process, which this test therefore needs.
    const auto* bytes = reinterpret_cast<const uint8_t*>(address);
    seen.assign(bytes, bytes + size);
  });
  api_.UpdateGroupAvatar(1, 2, picture);
  EXPECT_EQ(seen, picture);
}

// ---- reply kinds -----------------------------------------------------------------

TEST_F(HostApiTest, OkIsTrueExactlyForAFirstByteOfOne) {
  // Bytes after the first do not matter, and 02 is as false as 00. By the lenient hex rule "zz"
  // reads as the byte 00 and "1", of odd length, as no bytes.
  const std::pair<const char*, bool> cases[] = {
      {"01", true}, {"01 55 66", true}, {"02", false}, {"00", false}, {"", false}, {"zz", false}, {"1", false},
  };
  for (const auto& [reply, expected] : cases) {
    Reply("账号_可否二次登录", reply);
    EXPECT_EQ(api_.CanLoginAgain(999), expected) << reply;
  }
  // A null reply is a case apart from the empty text above and must read as false too.
  host_.SetReply("账号_可否二次登录", ScriptedReply::Null());
  EXPECT_FALSE(api_.CanLoginAgain(999));
}

TEST_F(HostApiTest, TextRepliesEndAtTheFirstZeroByte) {
  // 7B 7D is "{}"; the 41 behind the zero byte must not appear. The next reply has no zero byte
  // and runs to its end.
  Reply("取框架QQ", "7B 7D 00 41");
  EXPECT_EQ(api_.GetFrameworkAccounts(), "{}");
  Reply("取框架QQ", "7B 7D");
  EXPECT_EQ(api_.GetFrameworkAccounts(), "{}");
  Reply("取框架QQ", "");
  EXPECT_EQ(api_.GetFrameworkAccounts(), "");
}

TEST_F(HostApiTest, ConversionsOfEmptyAndFullReplies) {
  // An empty reply gives the empty value of the result's type: "" for the uid, 0 for the number.
  Reply("UinToUid", "");
  EXPECT_EQ(api_.UinToUid(999), "");
  Reply("UidToUin", "");
  EXPECT_EQ(api_.UidToUin("abc"), 0);
  Reply("UinToUid", "75 31");
  EXPECT_EQ(api_.UinToUid(999), "u1");
  Reply("UidToUin", "00 00 00 00 00 00 03 E7");
  EXPECT_EQ(api_.UidToUin("abc"), 999);
  // One call for each conversion: an empty reply is not asked for again.
  EXPECT_EQ(TakeCalls().size(), 4u);
}

TEST_F(HostApiTest, NumberReplies) {
  // A single byte is read unsigned, so FE is 254 and not -2; the byte after it is ignored.
  Reply("登录_密码方式_扫码辅助登录_心跳", "FE 00");
  EXPECT_EQ(api_.QrAssistedLoginHeartbeat(1, "x"), 254);
  // Four bytes are read as a signed number, so FF FF FF FE is -2.
  Reply("自身_取陌生人等级", "FF FF FF FE");
  EXPECT_EQ(api_.GetStrangerLevel(1, 2), -2);
  // Three bytes are not padded to a number: the result is 0, not 1.
  Reply("自身_取陌生人等级", "00 00 01");  // short: 0
  EXPECT_EQ(api_.GetStrangerLevel(1, 2), 0);
}

TEST_F(HostApiTest, RawTextRepliesComeBackAsGiven) {
  // This text could not pass through the hex decoder unharmed, so getting it back shows that the
  // reply is not decoded.
  Reply("发送功能包", "not hex at all");
  EXPECT_EQ(api_.SendFunctionPacket(1, 2, "t", {0xAB}, 3), "not hex at all");
  EXPECT_EQ(OnlyPacket("发送功能包"),
            "00 00 00 00 00 00 00 01 00 00 00 02 00 00 00 01 74 00 00 00 01 AB 00 00 00 03");
}

TEST_F(HostApiTest, SendStoresItsNumbersOnlyOnSuccess) {
  // -1 occurs in none of the replies, so a value that was stored can be told from one left alone.
  int32_t first = -1, second = -1;
  // A status byte, then two four-byte numbers: 00 00 00 2A is 42 and 00 00 00 07 is 7.
  Reply("发送消息_群聊", "01 00 00 00 2A 00 00 00 07");
  EXPECT_TRUE(api_.SendGroupMessage(1, 2, "hi", &first, &second));
  EXPECT_EQ(first, 42);
  EXPECT_EQ(second, 7);
  EXPECT_TRUE(api_.SendGroupMessage(1, 2, "hi"));  // no place for them: not stored

  first = second = -1;
  // The second reply carries both numbers in full, yet its status is not 1, so they must not be
  // stored.
  for (const char* reply : {"00", "02 00 00 00 2A 00 00 00 07", ""}) {
    Reply("发送消息_群聊", reply);
    EXPECT_FALSE(api_.SendGroupMessage(1, 2, "hi", &first, &second)) << reply;
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
  }
}

TEST_F(HostApiTest, UploadGivesTheTextAfterANonZeroByte) {
  const ByteBuffer picture = {1, 2, 3};
  // Any non-zero status counts here, unlike the replies that are true only for 01. The text still
  // ends at a zero byte: 02 41 00 42 gives "A".
  const std::pair<const char*, const char*> cases[] = {{"01 41 42", "AB"}, {"00 41 42", ""}, {"02 41 00 42", "A"}, {"", ""}};
  for (const auto& [reply, expected] : cases) {
    Reply("群聊_上传图片", reply);
    EXPECT_EQ(api_.UploadGroupPicture(1, 2, 0, picture), expected) << reply;
  }
}

// ---- records and lists ---------------------------------------------------------------

TEST_F(HostApiTest, FriendListReplacesWhatTheListHeld) {
  // Starts with two entries so that adding to the list, or overwriting only its first entry, would
  // show.
  std::vector<FriendEntry> friends = {{1, "old"}, {2, "older"}};
  // The count 1, the eight-byte id 5, then the text length 2 and its bytes 41 42.
  Reply("自身_取好友列表", "00 00 00 01 00 00 00 00 00 00 00 05 00 00 00 02 41 42");
  EXPECT_EQ(api_.GetFriendList(1, friends), 1);
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends[0].id, 5);
  EXPECT_EQ(friends[0].text1, "AB");

  // No reply data means an empty list; the friend from the call before must not stay behind.
  Reply("自身_取好友列表", "");
  EXPECT_EQ(api_.GetFriendList(1, friends), 0);
  EXPECT_TRUE(friends.empty());
}

TEST_F(HostApiTest, ListsOfEveryRecord) {
  std::vector<GroupEntry> groups;
  // A group is an id, a text and one number, here 9, "G" and 0x0C = 12.
  Reply("自身_取群聊列表", "00 00 00 01 00 00 00 00 00 00 00 09 00 00 00 01 47 00 00 00 0C");
  EXPECT_EQ(api_.GetGroupList(1, groups), 1);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].id, 9);
  EXPECT_EQ(groups[0].text1, "G");
  EXPECT_EQ(groups[0].number1, 12);

  std::vector<MemberEntry> members;
  Reply("群聊_取成员列表",
        "00 00 00 01 00 00 00 00 00 00 00 03 00 00 00 01 61 00 00 00 01 62 00 00 00 01 63 "
        "00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04");
  EXPECT_EQ(api_.GetGroupMembers(1, 2, members), 1);
  ASSERT_EQ(members.size(), 1u);
  const MemberEntry& m = members[0];
  EXPECT_EQ(m.id, 3);
  EXPECT_EQ(m.text1 + m.text2 + m.text3, "abc");
  // Each number has its own decimal place, so two swapped fields would give something other than
  // 1234.
  EXPECT_EQ(m.number1 * 1000 + m.number2 * 100 + m.number3 * 10 + m.number4, 1234);
  // The list record ends after four numbers, so the fifth keeps its initial 0.
  EXPECT_EQ(m.number5, 0);

  std::vector<FriendRequestEntry> requests;
  Reply("好友_取验证请求列表_过滤", "00 00 00 01 00 00 00 00 00 00 00 04 00 00 00 01 78 00 00 00 01 79 00 00 00 05");
  EXPECT_EQ(api_.GetFriendRequestsFiltered(1, requests), 1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].id, 4);
  EXPECT_EQ(requests[0].text1 + requests[0].text2, "xy");
  EXPECT_EQ(requests[0].number1, 5);

  // The 77 must be gone after the call.
  std::vector<int64_t> ids = {77};
  Reply("群聊_取管理员列表", "00 00 00 02 00 00 00 00 00 00 00 0A 00 00 00 00 00 00 00 0B");
  EXPECT_EQ(api_.GetGroupAdmins(1, 2, ids), 2);
  EXPECT_EQ(ids, (std::vector<int64_t>{10, 11}));
  // Ids are signed: eight FF bytes are -1.
  Reply("群聊_取异常成员列表", "00 00 00 01 FF FF FF FF FF FF FF FF");
  EXPECT_EQ(api_.GetAbnormalGroupMembers(1, 2, ids), 1);
  EXPECT_EQ(ids, (std::vector<int64_t>{-1}));
}

TEST_F(HostApiTest, FeedTextWithoutBytesIsUnknown) {
  std::vector<FeedEntry> feeds;
  // Each record is an id, a text, a number and two more texts. The first has length 0 for its last
  // text and so reads "Unknown"; the second has length 2 and reads "cd".
  Reply("自身_取空间最新动态",
        "00 00 00 02 "
        "00 00 00 00 00 00 00 01 00 00 00 01 61 00 00 00 02 00 00 00 01 62 00 00 00 00 "
        "00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 63 64");
  EXPECT_EQ(api_.GetLatestFeeds(1, feeds), 2);
  ASSERT_EQ(feeds.size(), 2u);
  EXPECT_EQ(feeds[0].id, 1);
  EXPECT_EQ(feeds[0].text1, "a");
  EXPECT_EQ(feeds[0].number1, 2);
  EXPECT_EQ(feeds[0].text2, "b");
  EXPECT_EQ(feeds[0].text3, "Unknown");
  EXPECT_EQ(feeds[1].text3, "cd");
}

TEST_F(HostApiTest, MemberDetailsFillTheirFieldsOrNothing) {
  MemberEntry entry;
  // These values come from no reply, so they show which fields a call leaves alone.
  entry.text1 = "kept";
  entry.number4 = 44;
  Reply("群聊_取成员信息", "00");
  EXPECT_FALSE(api_.GetGroupMember(1, 2, 3, entry));
  EXPECT_EQ(entry.text1, "kept");
  EXPECT_EQ(entry.id, 0);

  // After the status come the id, three texts and four numbers. Here the fourth number goes to
  // number5, where the member list puts it in number4.
  Reply("群聊_取成员信息",
        "01 00 00 00 00 00 00 00 03 00 00 00 01 61 00 00 00 00 00 00 00 00 "
        "00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 05");
  EXPECT_TRUE(api_.GetGroupMember(1, 2, 3, entry));
  EXPECT_EQ(entry.id, 3);
  EXPECT_EQ(entry.text1, "a");
  EXPECT_EQ(entry.text2, "");
  EXPECT_EQ(entry.number1 * 100 + entry.number2 * 10 + entry.number3, 123);
  EXPECT_EQ(entry.number4, 44);  // not read by the details
  EXPECT_EQ(entry.number5, 5);

  GroupEntry group;
  // The status 02 is accepted here, though CanLoginAgain takes it as false.
  Reply("群聊_取群聊信息", "02 00 00 00 00 00 00 00 08 00 00 00 01 67 00 00 00 09");
  EXPECT_TRUE(api_.GetGroupInfo(1, 2, group));
  EXPECT_EQ(group.id, 8);
  EXPECT_EQ(group.text1, "g");
  EXPECT_EQ(group.number1, 9);
}

TEST_F(HostApiTest, ACountOneAboveTheDataGivesAZeroLastEntry) {
  std::vector<MemberEntry> members;
  // The count says two but the bytes end after one member. Reads past the end give zeros and empty
  // texts, so the second entry is there but blank.
  Reply("群聊_取成员列表",
        "00 00 00 02 00 00 00 00 00 00 00 03 00 00 00 01 61 00 00 00 00 00 00 00 00 "
        "00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04");
  EXPECT_EQ(api_.GetGroupMembers(1, 2, members), 2);
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].id, 3);
  EXPECT_EQ(members[1].id, 0);
  EXPECT_EQ(members[1].text1 + members[1].text2 + members[1].text3, "");
  EXPECT_EQ(members[1].number1 | members[1].number4, 0);

  std::vector<FriendRequestEntry> requests;
  Reply("好友_取验证请求列表_过滤", "00 00 00 02 00 00 00 00 00 00 00 04 00 00 00 01 78 00 00 00 01 79 00 00 00 05");
  EXPECT_EQ(api_.GetFriendRequestsFiltered(1, requests), 2);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].id, 4);
  EXPECT_EQ(requests[1].id, 0);
  EXPECT_EQ(requests[1].text1, "");
}

// ---- hostile replies ------------------------------------------------------------------

TEST_F(HostApiTest, ListCountsAreBoundedByWhatTheReplyCanHold) {
  std::vector<FriendEntry> friends;
  std::vector<MemberEntry> members;
  std::vector<int64_t> ids;
  // Taken before the first reply so that the check at the end covers the memory of every call in
  // between.
  const uint64_t before = test::CommittedPrivateBytes();

  // A friend takes at least 12 bytes, an eight-byte id and a four-byte length. The limit is the
  // whole records that fit plus one: 4 / 12 + 1 = 1.
  Reply("自身_取好友列表", "7F FF FF FF 00 00 00 00");  // 4 bytes after the count
  EXPECT_EQ(api_.GetFriendList(1, friends), 1);
  EXPECT_EQ(friends.size(), 1u);
  Reply("群聊_取成员列表", "7F FF FF FF");
  EXPECT_EQ(api_.GetGroupMembers(1, 2, members), 1);
  // 11 / 8 + 1 = 2 ids are allowed. The second has only three bytes left and reads as 0.
  Reply("群聊_取管理员列表", "7F FF FF FF 00 00 00 00 00 00 00 01 00 00 00");  // 11 bytes: one id and a bit
  EXPECT_EQ(api_.GetGroupAdmins(1, 2, ids), 2);
  EXPECT_EQ(ids, (std::vector<int64_t>{1, 0}));

  // A long reply backs more entries, never more than its bytes allow.
  std::string reply = "7F FF FF FF";
  // Each turn adds one byte, 1200 in all, which allows 100 whole records and one more: 101.
  for (int i = 0; i < 1200; ++i) reply += " 00";
  Reply("自身_取好友列表", reply);
  EXPECT_EQ(api_.GetFriendList(1, friends), 1200 / 12 + 1);

  // Negative counts read as 0.
  for (const char* negative : {"FF FF FF FF 00 00 00 00 00 00 00 05 00 00 00 00", "80 00 00 00"}) {
    // The first text has a complete friend behind its count of -1, and that friend must not be
    // read. The second is the lowest 32-bit value, with nothing after it.
    Reply("自身_取好友列表", negative);
    EXPECT_EQ(api_.GetFriendList(1, friends), 0) << negative;
    EXPECT_TRUE(friends.empty());
    Reply("群聊_取异常成员列表", negative);
    EXPECT_EQ(api_.GetAbnormalGroupMembers(1, 2, ids), 0) << negative;
    EXPECT_TRUE(ids.empty());
  }
  // Room for 16 MiB of other growth; lists sized by the claimed 2147483647 entries would go far
  // beyond it.
  EXPECT_LT(test::CommittedPrivateBytes(), before + (16u << 20));
}

TEST_F(HostApiTest, RecordTextsLongerThanTheReplyReadAsEmpty) {
  std::vector<FriendEntry> friends;
  // The length claims 2147483647 bytes where two are left. The text becomes empty, not "AB", and
  // the id read before it stays.
  Reply("自身_取好友列表", "00 00 00 01 00 00 00 00 00 00 00 05 7F FF FF FF 41 42");
  EXPECT_EQ(api_.GetFriendList(1, friends), 1);
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends[0].id, 5);
  EXPECT_EQ(friends[0].text1, "");
  std::vector<FeedEntry> feeds;
  // The last length is 80 00 00 00. It gives an empty text and not "Unknown", which belongs to a
  // length of exactly 0.
  Reply("自身_取空间最新动态", "00 00 00 01 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 80 00 00 00");
  EXPECT_EQ(api_.GetLatestFeeds(1, feeds), 1);
  ASSERT_EQ(feeds.size(), 1u);
  EXPECT_EQ(feeds[0].text3, "");
}

// ---- the call itself ----------------------------------------------------------------------

TEST_F(HostApiTest, ByAddressPassesAddressAndLengthAndReturnsTheReplyUnchanged) {
  // Braces, quotes and plain words would not survive hex decoding, so an equal result shows that
  // the reply was passed through.
  Reply("自身_取等级加速情况", "{\"level\": 1} not hex");
  EXPECT_EQ(api_.GetLevelAcceleration(999), "{\"level\": 1} not hex");
  const std::vector<hostsim::HostCall> calls = TakeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].by_address);
  EXPECT_EQ(calls[0].signature, test::kSignature);
  // The packet is one eight-byte account number.
  EXPECT_EQ(calls[0].packet_length, 8);
  EXPECT_EQ(BytesToHexText(calls[0].packet), "00 00 00 00 00 00 03 E7");
}

TEST_F(HostApiTest, AFunctionMissingFromTheTableIsNotCalled) {
  // Withdrawn before Connect, because the api works from the table it is given there.
  host_.Withdraw("账号_上线");
  Connect();
  // Any call that did reach the host would now be answered with success, so the false below means
  // that none was made.
  host_.SetDefaultReply(ScriptedReply::Text("01"));
  EXPECT_FALSE(api_.BringOnline(999));
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_TRUE(api_.CanLoginAgain(999));  // the others are still there
  EXPECT_EQ(TakeCalls().size(), 1u);
}

TEST_F(HostApiTest, ATableWithoutUsableEntriesMakesNoCalls) {
  // With this answer ready, a false or empty result can only come from a call that was not made.
  host_.SetDefaultReply(ScriptedReply::Text("01"));
  // A header that promises five entries and holds none: a table, but empty.
  HashTable empty;
  empty.Init(table_kind::kText, table_kind::kInt32);
  ByteBuffer promising = empty.Serialize().value_or(ByteBuffer());
  // 44 bytes is the size of a table without entries, so the 5 written at offset 40 is a count with
  // no data behind it.
  ASSERT_EQ(promising.size(), 44u);
  promising[40] = 5;
  // The damaged table still makes a connection, so in the loop it tests the lookup of a missing
  // entry and not a refused table.
  ASSERT_NE(MakeHostConnection(promising, test::kSignature), nullptr);
  for (const std::string& table : {std::string(), std::string("00 11 22"), std::string("not hex"),
                                   BytesToHexText(promising)}) {
    // The new text has no effect until Connect hands it over.
    host_.SetTableText(table);
    Connect();
    EXPECT_FALSE(api_.BringOnline(999)) << table;
    EXPECT_EQ(api_.GetFrameworkAccounts(), "") << table;
    EXPECT_TRUE(TakeCalls().empty()) << table;
  }
}

TEST_F(HostApiTest, OnlyNonZeroIntegerEntriesAreCallable) {
  // The host's table, built here: a text value and a 0 are not addresses.
  HashTable table;
  table.Init(table_kind::kText, table_kind::kInt32);
  table.Set("账号_上线", int32_t{0});
  table.Set("取框架QQ", static_cast<int32_t>(host_.Functions()[0].address));
  host_.SetTableText(BytesToHexText(table.Serialize().value_or(ByteBuffer())));
  Connect();
  EXPECT_EQ(HostFunctionAddress(*HostApiConnection::Of(api_), "账号_上线"), 0u);
  EXPECT_NE(HostFunctionAddress(*HostApiConnection::Of(api_), "取框架QQ"), 0u);

  HashTable texts;
  texts.Init(table_kind::kText, table_kind::kText);
  texts.Set("账号_上线", "12345678");
  host_.SetTableText(BytesToHexText(texts.Serialize().value_or(ByteBuffer())));
  Connect();
  EXPECT_EQ(HostFunctionAddress(*HostApiConnection::Of(api_), "账号_上线"), 0u);
  EXPECT_FALSE(api_.BringOnline(999));
}

TEST_F(HostApiTest, ReachesHostFunctionsOfBothConventions) {
  // Both are offered before Connect so that the table it hands over already holds them.
  host_.Offer("账号_上线", hostsim::Convention::kCdecl);
  host_.Offer("账号_可否二次登录", hostsim::Convention::kStdcall);
  Connect();
  host_.SetDefaultReply(ScriptedReply::Text("01"));
  // With cdecl the caller removes the arguments, with stdcall the function does. A caller that got
  // this wrong would shift the stack a little on each call, and alternating 2000 calls gives such
  // a drift time to show.
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(api_.BringOnline(i));
    ASSERT_TRUE(api_.CanLoginAgain(i));
  }
  const std::vector<hostsim::HostCall> calls = TakeCalls();
  ASSERT_EQ(calls.size(), 2000u);
  EXPECT_EQ(calls[0].convention, hostsim::Convention::kCdecl);
  EXPECT_EQ(calls[1].convention, hostsim::Convention::kStdcall);
  // Index 1999 is the second call of the last turn, so its account is 999, or 03 E7.
  EXPECT_EQ(BytesToHexText(calls[1999].packet), "00 00 00 00 00 00 03 E7");
}

// ---- the connection ---------------------------------------------------------------

// Each HostApi calls through the table and signature it was handed, and
// nothing else: here a second one whose only entry names "账号_上线" but
// points at the host's "UinToUid" function.
TEST_F(HostApiTest, EachHostApiCallsThroughItsOwnTableAndSignature) {
  uint32_t uin_to_uid = 0;
  for (const hostsim::OfferedFunction& f : host_.Functions()) {
    if (f.name == "UinToUid") uin_to_uid = f.address;
  }
  HashTable table;
  table.Init(table_kind::kText, table_kind::kInt32);
  table.Set("账号_上线", static_cast<int32_t>(uin_to_uid));
  HostApi other;
  HostApiConnection::Connect(other, MakeHostConnection(table.Serialize().value_or(ByteBuffer()), "another signature"));
  other.BringOnline(1);
  api_.BringOnline(2);
  EXPECT_EQ(other.GetFrameworkAccounts(), "");  // not in its table: no call
  HostApi unconnected;
  EXPECT_FALSE(unconnected.BringOnline(3));
  const std::vector<hostsim::HostCall> calls = TakeCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "UinToUid");
  EXPECT_EQ(calls[0].signature, "another signature");
  EXPECT_EQ(calls[1].name, "账号_上线");
  EXPECT_EQ(calls[1].signature, test::kSignature);
}

// A handshake that replaces the connection while a call runs: the call ends
// on the connection it started with, which is released as it ends; the next
// call runs on the new one.
TEST_F(HostApiTest, ACallKeepsItsConnectionWhileAnotherReplacesIt) {
  std::shared_ptr<const HostConnection> first =
      MakeHostConnection(HexTextToBytes(host_.TableText()), "first signature");
  const std::weak_ptr<const HostConnection> watch = first;
  HostApiConnection::Connect(api_, std::move(first));
  bool alive_during_call = false;
  host_.SetCallObserver([&](const hostsim::HostCall&) {
    host_.SetCallObserver(nullptr);
    HostApiConnection::Connect(api_, MakeHostConnection(HexTextToBytes(host_.TableText()), "second signature"));
    alive_during_call = !watch.expired();
  });
  api_.BringOnline(1);
  EXPECT_TRUE(alive_during_call);
  EXPECT_TRUE(watch.expired());
  api_.BringOnline(2);
  const std::vector<hostsim::HostCall> calls = TakeCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].signature, "first signature");
  EXPECT_EQ(calls[1].signature, "second signature");
}

}  // namespace
