// The catalogue of host functions against the host's function list, and
// every HostApi method against the packet it sends: each slot from 2 to 103
// once, with its exact host function name, packet items in order and reply
// kind.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "bridge/host_catalogue.h"
#include "host_fixture.h"
#include "test_support.h"

namespace {

// The host's function list: slot, host function, packet items, reply kind
// (with the record it fills, and the special forms).
struct ListedFunction {
  // Joins this list to the catalogue: both tests index the list by slot, so the order of the rows
  // has no effect, and a repeated slot would overwrite its earlier row in the map.
  int slot;
  const char* name;
  // Words separated by single spaces, spelled as ItemName returns them, since ItemsOf is compared
  // with this text as a whole. ExpectedPacket splits it again to build the packet. An empty string
  // means a packet without items.
  const char* items;
  // Spelled as ReplyName builds it: the kind, then the record, then the special form, one space
  // between them, as in "rawText by-address".
  const char* reply;
};

// The expected side of both tests. A new host function needs a row here, one in the catalogue, one
// in kCalls, and the counts of 102 and the last slot of 103 raised with them.
const ListedFunction kHostFunctionList[] = {
    {2, "输出日志", "i32 text32", "none"},
    {3, "UinToUid", "i64", "text empty-shortcut"},
    {4, "UidToUin", "textTail", "int64 empty-shortcut"},
    {5, "缓存_取QQ昵称", "i64", "text empty-shortcut"},
    {6, "缓存_取群聊名称", "i64", "text empty-shortcut"},
    {7, "好友_处理验证请求", "i64 i64 i64", "ok"},
    {8, "好友_删除", "i64 i64", "ok"},
    {9, "好友_点赞名片", "i64 i64 i32", "ok"},
    {10, "好友_置特别关心", "i64 i64 bool8", "ok"},
    {11, "好友_置消息免打扰", "i64 i64 bool8", "ok"},
    {12, "群聊_退出", "i64 i64", "ok"},
    {13, "群聊_邀请好友", "i64 i64 i64list", "ok"},
    {14, "群聊_移出成员", "i64 i64 i64list", "ok"},
    {15, "群聊_处理验证请求", "i64 i32 i32 i64 i64 i64 i32 text32 bool8", "ok"},
    {16, "群聊_处理验证请求_过滤", "i64 i32 i32 i64 i64 i64 i32 text32 bool8", "ok"},
    {17, "群聊_取离线文件下载链接", "i64 i64 i32 text32", "text"},
    {18, "群聊_取异常成员列表", "i64 i64", "idList"},
    {19, "群聊_取成员列表", "i64 i64", "recordList member-list"},
    {20, "群聊_置名称", "i64 i64 textTail", "ok"},
    {21, "群聊_置备注", "i64 i64 textTail", "ok"},
    {22, "发送消息_群聊", "i64 i64 textTail", "sent"},
    {23, "发送消息_临时", "i64 i64 i64 textTail", "sent"},
    {24, "发送消息_好友", "i64 i64 textTail", "sent"},
    {25, "自身_取Cookies", "i64 textTail", "text"},
    {26, "群聊_置全体禁言", "i64 i64 bool8", "ok"},
    {27, "群聊_限制成员发言频率", "i64 i64 i32", "ok"},
    {28, "群聊_置成员名片", "i64 i64 i64 textTail", "none"},
    {29, "群聊_置管理员", "i64 i64 i64 bool8", "ok"},
    {30, "群聊_打卡", "i64 i64", "ok"},
    {31, "取框架QQ", "", "text"},
    {32, "自身_取Clientkey", "i64", "text"},
    {33, "群聊_置禁言成员", "i64 i64 i64 i32", "ok"},
    {34, "自身_取好友列表", "i64", "recordList friend"},
    {35, "自身_取群聊列表", "i64", "recordList group"},
    {36, "群聊_取管理员列表", "i64 i64", "idList"},
    {37, "群聊_撤回消息", "i64 i64 i32 i32", "ok"},
    {38, "群聊_设置专属头衔", "i64 i64 i64 textTail", "ok"},
    {39, "登录_扫码方式_拉取二维码", "", "text"},
    {40, "登录_扫码方式_查询二维码", "i32", "text"},
    {41, "群聊_取成员信息", "i64 i64 i64", "record member-details"},
    {42, "自身_取陌生人昵称", "i64 i64", "text"},
    {43, "自身_取陌生人等级", "i64 i64", "int32"},
    {44, "登录_密码方式_添加账号", "i64 text32 i32", "ok"},
    {45, "登录_密码方式_登录账号", "i64", "int32"},
    {46, "登录_密码方式_获取滑块链接_官方", "i64", "text"},
    {47, "登录_密码方式_提交滑块Ticket", "i64 textTail", "int32"},
    {48, "登录_密码方式_获取滑块链接_代理", "i64", "text"},
    {49, "登录_密码方式_获取滑块Ticket_代理", "i64", "text"},
    {50, "登录_密码方式_设备锁_发送手机验证码", "i64", "ok"},
    {51, "登录_密码方式_设备锁_提交手机验证码", "i64 textTail", "ok"},
    {52, "群聊_取群聊信息", "i64 i64", "record group"},
    {53, "取框架名称", "", "text"},
    {54, "取框架版本", "", "text"},
    {55, "群聊_发布公告", "i64 i64 text32 bool8 bool8 bool8 bool8 bool8", "text"},
    {56, "自身_发布说说", "i64 text32 bool8 bool8", "text"},
    {57, "好友_置备注", "i64 i64 textTail", "none"},
    {58, "自身_发布个性签名", "i64 text32 i32", "none"},
    {59, "群聊_分享音乐", "i64 i64 i32 text32 text32 text32 text32 text32", "ok"},
    {60, "好友_分享音乐", "i64 i64 i32 text32 text32 text32 text32 text32", "ok"},
    {61, "群聊_置消息提醒方式", "i64 i64 i32", "ok"},
    {62, "好友_取验证请求列表_过滤", "i64", "recordList friend-request"},
    {63, "好友_处理验证请求_过滤", "i64 i64", "ok"},
    {64, "自身_修改昵称", "i64 textTail", "ok"},
    {65, "自身_取空间最新动态", "i64", "recordList feed"},
    {66, "好友_点赞说说", "i64 i64 text32 bool8", "none"},
    {67, "好友_拍一拍", "i64 i64", "ok"},
    {68, "群聊_拍一拍", "i64 i64 i64", "ok"},
    {69, "群聊_取幸运字符可抽取次数", "i64 i64", "int32"},
    {70, "好友_取幸运字符可抽取次数", "i64 i64", "int32"},
    {71, "群聊_抽幸运字符", "i64 i64", "ok"},
    {72, "好友_抽幸运字符", "i64 i64", "ok"},
    {73, "群聊_AI声聊", "i64 i64 text32 text32", "ok"},
    {74, "登录_密码方式_扫码辅助登录", "i64", "text"},
    {75, "登录_密码方式_扫码辅助登录_心跳", "i64 text32", "status"},
    {76, "群聊_领取红包A", "i64 i64 i64 text32 text32 text32", "text"},
    {77, "发送功能包", "i64 i32 text32 bytes32 i32", "rawText"},
    {78, "账号_可否二次登录", "i64", "ok"},
    {79, "账号_上线", "i64", "ok"},
    {80, "账号_离线", "i64", "ok"},
    {81, "账号_删除", "i64", "ok"},
    {82, "群聊_上传图片", "i64 i64 i32 memref", "upload"},
    {83, "好友_上传图片", "i64 i64 i32 memref", "upload"},
    {84, "群聊_上传视频", "i64 i64 memref", "upload"},
    {85, "好友_上传视频", "i64 i64 memref", "upload"},
    {86, "好友_上传语音", "i64 i64 memref bool8", "upload"},
    {87, "群聊_上传语音", "i64 i64 memref i32 bool8", "upload"},
    {88, "群聊_收钱_指定金额", "i64 i64 text32 collection", "text"},
    {89, "群聊_取语音下载链接", "i64 i64 textTail", "text"},
    {90, "好友_取语音下载链接", "i64 i64 textTail", "text"},
    {91, "群聊_取小视频下载链接", "i64 i64 textTail", "text"},
    {92, "好友_取小视频下载链接", "i64 i64 textTail", "text"},
    {93, "发送卡片_群聊", "i64 i64 textTail", "sent"},
    {94, "群聊_取分享卡片", "i64 i64", "text"},
    {95, "群聊_回应表情", "i64 i64 i32 i32 bool8", "ok"},
    {96, "登录_密码方式_身份验证_上传参数1", "i64 text32 text32", "text"},
    {97, "登录_密码方式_身份验证_上传参数2", "i64 text32 text32 text32", "text"},
    {98, "登录_密码方式_身份验证_我已发送短信", "i64", "text"},
    {99, "群聊_发送离线文件", "i64 i64 memref text32", "ok"},
    {100, "好友_发送离线文件", "i64 i64 memref text32", "ok"},
    {101, "自身_更新头像", "i64 memref", "ok"},
    {102, "群聊_更新头像", "i64 i64 memref", "ok"},
    {103, "自身_取等级加速情况", "i64", "rawText by-address"},
};

// Any run of whitespace separates words, and an empty text gives an empty vector, so a host
// function without items gets an empty expected packet.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Turns a catalogue entry back into the wording of the list's reply column, so that kind, record
// and form are checked in one string comparison. Slot 19, for example, has to come out as
// "recordList member-list".
std::string ReplyName(const HostFunction& f) {
  // Both tables are indexed by the numeric value of the enumerator, so their strings must stay in
  // the order of the Reply and Record enumerations. An enumerator inserted in the middle needs its
  // string at the same place, or all later names shift.
  static const char* const kReplies[] = {"none", "ok", "status", "int32", "int64", "text",
                                         "rawText", "sent", "upload", "idList", "recordList", "record"};
  static const char* const kRecords[] = {"", "friend", "group", "member-list", "member-details",
                                         "friend-request", "feed"};
  std::string name = kReplies[static_cast<int>(f.reply)];
  if (f.record != Record::kNoRecord) name += std::string(" ") + kRecords[static_cast<int>(f.record)];
  if (f.form == Form::kEmptyShortcut) name += " empty-shortcut";
  if (f.form == Form::kByAddress) name += " by-address";
  return name;
}

std::string ItemsOf(const HostFunction& f) {
  std::string out;
  for (int i = 0; i < f.items.count; ++i) out += std::string(i ? " " : "") + WireKindName(f.items.item[i]);
  return out;
}

TEST(HostCatalogue, HoldsEverySlotOnceWithItsNamePacketAndReply) {
  std::map<int, const ListedFunction*> listed;
  for (const ListedFunction& d : kHostFunctionList) listed[d.slot] = &d;
  ASSERT_EQ(listed.size(), 102u);
  ASSERT_EQ(std::size(kHostFunctions), 102u);
  std::set<int> slots;
  std::set<std::string> names;
  for (const HostFunction& f : kHostFunctions) {
    EXPECT_TRUE(slots.insert(f.slot).second) << "slot " << f.slot << " twice";
    EXPECT_TRUE(names.insert(f.name).second) << f.name << " twice";
    ASSERT_TRUE(listed.count(f.slot)) << "slot " << f.slot;
    const ListedFunction& d = *listed[f.slot];
    EXPECT_STREQ(f.name, d.name) << "slot " << f.slot;
    EXPECT_EQ(ItemsOf(f), d.items) << "slot " << f.slot;
    EXPECT_EQ(ReplyName(f), d.reply) << "slot " << f.slot;
  }
  EXPECT_EQ(*slots.begin(), 2);
  EXPECT_EQ(*slots.rbegin(), 103);
  // Every text item but the last of a packet is counted.
  for (const HostFunction& f : kHostFunctions) {
    for (int i = 0; i + 1 < f.items.count; ++i) EXPECT_NE(f.items.item[i], WireKind::kTextTail) << f.slot;
  }
}

// ---- every method and its packet ----------------------------------------------

// Sample arguments: the value of packet item k depends on k, so that items
// out of order show.
int64_t L(int k) { return 0x0102030405060700LL + k; }
// The four bytes differ for every index in use, so a wrong byte order shows as well as a wrong
// position: I(2) is 0A 0B 0C 02.
int32_t I(int k) { return 0x0A0B0C00 + k; }
// Alternates, so that two neighbouring flags cannot be swapped unnoticed: slot 55 has its flags at
// items 3 to 7 and expects 0, 1, 0, 1, 0.
bool B(int k) { return k % 2 == 0; }
// T(2) is "tc" followed by a character outside ASCII, so a length that counts characters instead
// of bytes would be wrong. The map keeps each text for the whole run, and its references stay
// valid when further texts are added.
const GbkText& T(int k) {
  static std::map<int, GbkText> texts;
  auto [it, added] = texts.try_emplace(k, GbkText{'t', static_cast<char>('a' + k)} + "文");
  return it->second;
}
// The same k must give the same buffer each time, because a memref item sends the buffer's
// address: the method call and ExpectedPacket both have to see the same data(). The bytes FF and
// 00 at the end show up a sign extension or a stop at zero.
const ByteBuffer& M(int k) {
  static std::map<int, ByteBuffer> buffers;
  auto [it, added] = buffers.try_emplace(k, ByteBuffer{static_cast<uint8_t>(0xB0 + k), 0xFF, 0x00});
  return it->second;
}
// Ids(2) is {21, -22}. The negative id checks that all 64 bits are sent, as it has to arrive as FF
// FF FF FF FF FF FF EA.
const std::vector<int64_t>& Ids(int k) {
  static std::map<int, std::vector<int64_t>> lists;
  auto [it, added] = lists.try_emplace(k, std::vector<int64_t>{k * 10 + 1, -(k * 10 + 2)});
  return it->second;
}
// The entries are built on the first call, so k counts only then. Slot 88 is the only row with a
// collection, and both its call and its expected packet pass 3.
const std::vector<CollectionEntry>& Pay(int k) {
  static const std::vector<CollectionEntry> entries = {{L(k), 5}, {-7, -3}};
  return entries;
}

// Appends the low width bytes of v, highest byte first: Put(out, 500, 4) appends 00 00 01 F4. A
// negative int64_t converts to its two's complement pattern, so ids keep their sign bits.
void Put(ByteBuffer& out, uint64_t v, int width) {
  for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The packet the listed items give with the sample arguments.
ByteBuffer ExpectedPacket(const ListedFunction& d) {
  ByteBuffer out;
  const std::vector<std::string> items = Words(d.items);
  // k is both the item's position in the packet and the index of its sample value, and the
  // arguments in kCalls are numbered the same way. This is what ties a method's parameters to
  // places in the packet.
  for (int k = 0; k < static_cast<int>(items.size()); ++k) {
    const std::string& item = items[k];
    if (item == "i64") {
      Put(out, L(k), 8);
    } else if (item == "i32") {
      Put(out, static_cast<uint32_t>(I(k)), 4);
    } else if (item == "bool8") {
      out.push_back(B(k) ? 1 : 0);
    } else if (item == "text32" || item == "textTail") {
      // The two text items differ only in this prefix, a count of bytes. A textTail follows the
      // previous item directly.
      if (item == "text32") Put(out, T(k).size(), 4);
      out.insert(out.end(), T(k).begin(), T(k).end());
    } else if (item == "bytes32") {
      Put(out, M(k).size(), 4);
      out.insert(out.end(), M(k).begin(), M(k).end());
    } else if (item == "memref") {
      // Only the address and the size travel in the packet, not the contents. Four bytes are
      // enough for the address because the bridge runs in a 32-bit process.
      Put(out, reinterpret_cast<uintptr_t>(M(k).data()), 4);
      Put(out, M(k).size(), 4);
    } else if (item == "i64list") {
      Put(out, Ids(k).size(), 4);
      for (int64_t id : Ids(k)) Put(out, id, 8);
    } else if (item == "collection") {
      Put(out, Pay(k).size(), 4);
      for (const CollectionEntry& e : Pay(k)) {
        Put(out, e.id, 8);
        // Amounts are sent multiplied by 100. The sample amount 5 becomes 500, or 00 00 01 F4, and
        // -3 becomes -300, or FF FF FE D4.
        Put(out, static_cast<uint32_t>(e.amount * 100), 4);
      }
    } else {
      // A misspelled word in the list is reported here; otherwise its item would merely be absent
      // from the expected packet and the method would seem at fault.
      ADD_FAILURE() << "unknown item " << item;
    }
  }
  return out;
}

// Each method by its name, called with the sample arguments of its packet
// items; list and record outputs go to the places below.
struct MethodCall {
  // The key given to FindHostMethod, which leads to the slot and from there to the listed row.
  const char* method;
  // A plain function pointer, so the lambda behind it can capture nothing; all arguments therefore
  // come from the sample functions and the static outputs.
  void (*call)(HostApi&);
};
// The name looked up and the method called come from the same token, so they cannot drift apart.
// The method's result is dropped, as the tests look at the packet or at survival. Without
// arguments, CALL(GetFrameworkName) becomes h.GetFrameworkName().
#define CALL(method, ...) \
  MethodCall { #method, [](HostApi& h) { h.method(__VA_ARGS__); } }

// One object for each type, kept for the whole run. Methods with the same output type share it,
// such as GetAbnormalGroupMembers and GetGroupAdmins, and each finds in it what an earlier call
// left. No test reads the contents.
template <typename T>
T& Out() {
  static T out;
  return out;
}
std::vector<int64_t>& IdsOut() { return Out<std::vector<int64_t>>(); }
std::vector<FriendEntry>& FriendsOut() { return Out<std::vector<FriendEntry>>(); }
std::vector<GroupEntry>& GroupsOut() { return Out<std::vector<GroupEntry>>(); }
std::vector<MemberEntry>& MembersOut() { return Out<std::vector<MemberEntry>>(); }
std::vector<FriendRequestEntry>& RequestsOut() { return Out<std::vector<FriendRequestEntry>>(); }
std::vector<FeedEntry>& FeedsOut() { return Out<std::vector<FeedEntry>>(); }
MemberEntry& MemberOut() { return Out<MemberEntry>(); }
GroupEntry& GroupOut() { return Out<GroupEntry>(); }

// The number in each argument is its item's position in the packet, not its position in the
// parameter list: OutputLog takes the text first, but the packet starts with the i32, hence T(1),
// I(0). Outputs have no number because they are not sent. The order of the rows is free, since
// slots are found by name.
const MethodCall kCalls[] = {
    CALL(OutputLog, T(1), I(0)),
    CALL(UinToUid, L(0)),
    CALL(UidToUin, T(0)),
    CALL(CachedNickname, L(0)),
    CALL(CachedGroupName, L(0)),
    CALL(HandleFriendRequest, L(0), L(1), L(2)),
    CALL(DeleteFriend, L(0), L(1)),
    CALL(LikeFriendCard, L(0), L(1), I(2)),
    CALL(SetFriendSpecialCare, L(0), L(1), B(2)),
    CALL(SetFriendDoNotDisturb, L(0), L(1), B(2)),
    CALL(LeaveGroup, L(0), L(1)),
    CALL(InviteToGroup, L(0), L(1), Ids(2)),
    CALL(RemoveGroupMembers, L(0), L(1), Ids(2)),
    CALL(HandleGroupRequest, L(0), I(1), I(2), L(3), L(4), L(5), I(6), T(7), B(8)),
    CALL(HandleGroupRequestFiltered, L(0), I(1), I(2), L(3), L(4), L(5), I(6), T(7), B(8)),
    CALL(GroupOfflineFileLink, L(0), L(1), I(2), T(3)),
    CALL(GetAbnormalGroupMembers, L(0), L(1), IdsOut()),
    CALL(GetGroupMembers, L(0), L(1), MembersOut()),
    CALL(SetGroupName, L(0), L(1), T(2)),
    CALL(SetGroupRemark, L(0), L(1), T(2)),
    CALL(SendGroupMessage, L(0), L(1), T(2)),
    CALL(SendTempMessage, L(0), L(1), L(2), T(3)),
    CALL(SendFriendMessage, L(0), L(1), T(2)),
    CALL(GetCookies, L(0), T(1)),
    CALL(SetGroupMuteAll, L(0), L(1), B(2)),
    CALL(LimitGroupPostRate, L(0), L(1), I(2)),
    CALL(SetMemberCard, L(0), L(1), L(2), T(3)),
    CALL(SetGroupAdmin, L(0), L(1), L(2), B(3)),
    CALL(GroupCheckIn, L(0), L(1)),
    CALL(GetFrameworkAccounts),
    CALL(GetClientKey, L(0)),
    CALL(MuteGroupMember, L(0), L(1), L(2), I(3)),
    CALL(GetFriendList, L(0), FriendsOut()),
    CALL(GetGroupList, L(0), GroupsOut()),
    CALL(GetGroupAdmins, L(0), L(1), IdsOut()),
    CALL(RecallGroupMessage, L(0), L(1), I(2), I(3)),
    CALL(SetMemberTitle, L(0), L(1), L(2), T(3)),
    CALL(FetchLoginQrCode),
    CALL(QueryLoginQrCode, I(0)),
    CALL(GetGroupMember, L(0), L(1), L(2), MemberOut()),
    CALL(GetStrangerNickname, L(0), L(1)),
    CALL(GetStrangerLevel, L(0), L(1)),
    CALL(AddPasswordAccount, L(0), T(1), I(2)),
    CALL(PasswordLogin, L(0)),
    CALL(GetSliderLinkOfficial, L(0)),
    CALL(SubmitSliderTicket, L(0), T(1)),
    CALL(GetSliderLinkProxy, L(0)),
    CALL(GetSliderTicketProxy, L(0)),
    CALL(SendDeviceLockCode, L(0)),
    CALL(SubmitDeviceLockCode, L(0), T(1)),
    CALL(GetGroupInfo, L(0), L(1), GroupOut()),
    CALL(GetFrameworkName),
    CALL(GetFrameworkVersion),
    CALL(PublishGroupNotice, L(0), L(1), T(2), B(3), B(4), B(5), B(6), B(7)),
    CALL(PublishStatusPost, L(0), T(1), B(2), B(3)),
    CALL(SetFriendRemark, L(0), L(1), T(2)),
    CALL(PublishSignature, L(0), T(1), I(2)),
    CALL(ShareMusicToGroup, L(0), L(1), I(2), T(3), T(4), T(5), T(6), T(7)),
    CALL(ShareMusicToFriend, L(0), L(1), I(2), T(3), T(4), T(5), T(6), T(7)),
    CALL(SetGroupNotifyMode, L(0), L(1), I(2)),
    CALL(GetFriendRequestsFiltered, L(0), RequestsOut()),
    CALL(HandleFriendRequestFiltered, L(0), L(1)),
    CALL(SetNickname, L(0), T(1)),
    CALL(GetLatestFeeds, L(0), FeedsOut()),
    CALL(LikeFriendPost, L(0), L(1), T(2), B(3)),
    CALL(PokeFriend, L(0), L(1)),
    CALL(PokeGroupMember, L(0), L(1), L(2)),
    CALL(GroupLuckyDrawsLeft, L(0), L(1)),
    CALL(FriendLuckyDrawsLeft, L(0), L(1)),
    CALL(DrawGroupLuckyCharacter, L(0), L(1)),
    CALL(DrawFriendLuckyCharacter, L(0), L(1)),
    CALL(GroupAiVoiceChat, L(0), L(1), T(2), T(3)),
    CALL(StartQrAssistedLogin, L(0)),
    CALL(QrAssistedLoginHeartbeat, L(0), T(1)),
    CALL(ClaimGroupRedPacket, L(0), L(1), L(2), T(3), T(4), T(5)),
    CALL(SendFunctionPacket, L(0), I(1), T(2), M(3), I(4)),
    CALL(CanLoginAgain, L(0)),
    CALL(BringOnline, L(0)),
    CALL(TakeOffline, L(0)),
    CALL(RemoveAccount, L(0)),
    CALL(UploadGroupPicture, L(0), L(1), I(2), M(3)),
    CALL(UploadFriendPicture, L(0), L(1), I(2), M(3)),
    CALL(UploadGroupVideo, L(0), L(1), M(2)),
    CALL(UploadFriendVideo, L(0), L(1), M(2)),
    CALL(UploadFriendVoice, L(0), L(1), M(2), B(3)),
    CALL(UploadGroupVoice, L(0), L(1), M(2), I(3), B(4)),
    CALL(CollectGroupPayments, L(0), L(1), T(2), Pay(3)),
    CALL(GroupVoiceLink, L(0), L(1), T(2)),
    CALL(FriendVoiceLink, L(0), L(1), T(2)),
    CALL(GroupShortVideoLink, L(0), L(1), T(2)),
    CALL(FriendShortVideoLink, L(0), L(1), T(2)),
    CALL(SendGroupCard, L(0), L(1), T(2)),
    CALL(GetGroupShareCard, L(0), L(1)),
    CALL(ReactToGroupMessage, L(0), L(1), I(2), I(3), B(4)),
    CALL(UploadVerificationParams1, L(0), T(1), T(2)),
    CALL(UploadVerificationParams2, L(0), T(1), T(2), T(3)),
    CALL(ConfirmVerificationSmsSent, L(0)),
    CALL(SendGroupOfflineFile, L(0), L(1), M(2), T(3)),
    CALL(SendFriendOfflineFile, L(0), L(1), M(2), T(3)),
    CALL(UpdateAvatar, L(0), M(1)),
    CALL(UpdateGroupAvatar, L(0), L(1), M(2)),
    CALL(GetLevelAcceleration, L(0)),
};
#undef CALL

// The base fixture supplies api_, the bridge under test, host_, the simulated host that answers
// it, and TakeCalls.
class EveryMethod : public test::HostBridge {};

// For each method, goes from its name to the slot, from the slot to the listed row, then makes the
// call and compares what the simulated host received with the packet built from that row.
TEST_F(EveryMethod, SendsItsPacketToItsHostFunction) {
  std::map<int, const ListedFunction*> listed;
  for (const ListedFunction& d : kHostFunctionList) listed[d.slot] = &d;
  std::set<int> called;
  std::set<hostsim::Convention> conventions;
  for (const MethodCall& m : kCalls) {
    // The catalogue names the method that calls its slot's host function.
    const HostFunction* f = FindHostMethod(m.method);
    // Ends the test at a name the catalogue does not know, as f is dereferenced next.
    ASSERT_NE(f, nullptr) << m.method << " is no method of the catalogue";
    const int slot = f->slot;
    // Fails when two methods lead to the same slot. Together with the count of 102 at the end,
    // this shows that every slot has exactly one method.
    EXPECT_TRUE(called.insert(slot).second) << m.method;
    // at() throws for a slot that is not listed, where operator[] would hand back a null pointer.
    const ListedFunction& d = *listed.at(slot);
    m.call(api_);
    // Taken after every single method, so that the recorded call can only belong to this one. A
    // method that calls the host twice, or not at all, fails the size check, which must come
    // before calls[0] is read.
    const std::vector<hostsim::HostCall> calls = TakeCalls();
    ASSERT_EQ(calls.size(), 1u) << m.method << ", slot " << slot;
    const hostsim::HostCall& c = calls[0];
    EXPECT_EQ(c.name, d.name) << m.method << ", slot " << slot;
    EXPECT_EQ(c.signature, test::kSignature) << "slot " << slot;
    // Compared as hex text so that a failure prints both packets readably.
    EXPECT_EQ(BytesToHexText(c.packet), BytesToHexText(ExpectedPacket(d))) << m.method << ", slot " << slot;
    // Only slot 103 is listed this way. Its host function gets the packet as bytes with a length,
    // while the others get it as hex text, so each form has its own check below.
    const bool by_address = std::string(d.reply).find("by-address") != std::string::npos;
    EXPECT_EQ(c.by_address, by_address) << "slot " << slot;
    if (by_address) {
      EXPECT_EQ(c.packet_length, static_cast<int32_t>(c.packet.size()));
    } else {
      // The text itself must match, digits and spacing included, not just the bytes it decodes to.
      EXPECT_EQ(c.packet_text, BytesToHexText(c.packet)) << "slot " << slot;
    }
    conventions.insert(c.convention);
  }
  EXPECT_EQ(called.size(), 102u);
  // Shows that the packets above went through host functions of both calling conventions, so
  // neither path is left out of the run.
  EXPECT_EQ(conventions.size(), 2u) << "host functions of both conventions";
}

// Every method against replies a careless or hostile host might give: counts
// that lie, texts cut short, non-hex, null. None may crash, hang or allocate
// beyond what the reply's size allows.
TEST_F(EveryMethod, SurvivesHostileReplies) {
  // In turn: a null pointer, no text at all, letters that are not hex digits, half a byte, and raw
  // bytes with a line break that end in 0x81, a GBK lead byte without its second byte.
  std::vector<hostsim::ScriptedReply> replies = {
      hostsim::ScriptedReply::Null(), hostsim::ScriptedReply::Text(""),
      hostsim::ScriptedReply::Text("zz"), hostsim::ScriptedReply::Text("0"),
      hostsim::ScriptedReply::Text("\xA1\xA1\r\n\x81"),
  };
  // Read as big-endian 32-bit counts, these are the largest positive value, -1, the most negative
  // value, and 9, a believable count with too few bytes behind it.
  const char* const kCounts[] = {"7F FF FF FF", "FF FF FF FF", "80 00 00 00", "00 00 00 09"};
  for (const char* count : kCounts) {
    // The leads are zero, one and nine bytes long, so the false count also reaches methods that
    // read something else before it.
    for (const char* lead : {"", "01 ", "01 00 00 00 00 00 00 00 05 "}) {
      // Each count comes once as the very end of the reply and once with two bytes after it, so a
      // reader is cut short both at the first element and inside the data. That makes 4 * 3 * 2 =
      // 24 replies.
      replies.push_back(hostsim::ScriptedReply::Text(lead + std::string(count)));
      replies.push_back(hostsim::ScriptedReply::Text(lead + std::string(count) + " 41 42"));
    }
  }
  // A fixed seed gives the same replies in every run, so a failure can be repeated.
  uint32_t state = 12345;
  for (int i = 0; i < 40; ++i) {
    ByteBuffer bytes(i * 3);
    // The unsigned multiplication wraps by definition. The top byte is used because the low bits
    // of such a generator repeat after short periods. The replies hold 0, 3, 6 and so on up to 117
    // bytes.
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    replies.push_back(hostsim::ScriptedReply::Text(BytesToHexText(bytes)));
  }
  // Measured after the replies are built, so that their own memory does not count against the
  // limit.
  const uint64_t before = test::CommittedPrivateBytes();
  for (const hostsim::ScriptedReply& reply : replies) {
    host_.SetDefaultReply(reply);
    // Nothing is checked about the results; the methods pass by returning from every one of the 69
    // replies.
    for (const MethodCall& m : kCalls) m.call(api_);
    // Without this the host would keep the record of 102 calls for each reply, and that memory
    // would count against the limit below.
    host_.ClearCalls();
  }
  // The limit is 16 MiB over the whole run. An output vector grown to a false count such as
  // 0x7FFFFFFF needs gigabytes, and as the outputs are static it can still hold them here.
  EXPECT_LT(test::CommittedPrivateBytes(), before + (16u << 20));
}

}  // namespace
