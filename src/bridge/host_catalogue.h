// The host's function set as data: for every HostApi method its slot, the
// name of the host function it calls, the method's own name, the packet items
// it sends in order, each with the name a decoded call shows it under, and the
// way it reads the reply; and the fields of every record a reply fills, in
// reply order. HostApi's methods are thin shells over these tables
// (host_api.cpp), the host simulator decodes calls and writes replies by them,
// and the catalogue test reads them line by line against the host's function
// list. Plain constexpr data: portable code reads it as it is.
//
// Packet items are of the wire kinds of wire_kind.h.
//
// Argument names, one name for one meaning and each the name of the HostApi
// parameter that carries it (a test holds the two together): account is the
// host account the call acts for, account_number any other account a call
// asks about; group, friend_account, member, requester and stranger are the
// numbers of those; text is a message or the one text of a call; on sets or
// clears what a call names; the few items whose use is plain say it (times,
// seconds, rate, mode, reason, content, signature, post, title, file_name,
// option1). Items whose meaning the host does not give are named by their
// kind and place: number1, text2, flag1, long1 (a lone one without the digit).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "bridge/host_api_records.h"
#include "bridge/wire_kind.h"

// How a reply is read (the hex text decoded, then read from its start):
//   kNone     not examined                kOk      u8 == 1
//   kStatus   u8 as a number              kInt32 / kInt64   i32 / i64
//   kText     all bytes as text           kRawText the reply text as given
//   kSent     u8 == 1, then two i32 into the caller's numbers
//   kUpload   u8 != 0, then the rest as text
//   kIdList   i32 count, i64 each         kRecordList  i32 count, records
//   kRecord   u8 != 0, then one record
enum class Reply : uint8_t { kNone, kOk, kStatus, kInt32, kInt64, kText, kRawText, kSent, kUpload, kIdList, kRecordList, kRecord };

// The record layouts of list and record replies (their fields: below).
//   kNoRecord is also the element of an id list: one i64, id.
enum class Record : uint8_t { kNoRecord, kFriend, kGroup, kMemberList, kMemberInfo, kFriendRequest, kFeed };

// Special handling of a few functions.
//   kEmptyShortcut  an empty reply returns at once (empty text or 0)
//   kByAddress      the packet goes by address and length, not as hex text
enum class Form : uint8_t { kPlain, kEmptyShortcut, kByAddress };

// One packet item and the name of the argument it carries.
struct Argument {
  WireKind item;
  const char* name;
};

struct Items {
  static constexpr int kMax = 10;
  WireKind item[kMax] = {};
  const char* name[kMax] = {};  // one per item, as in a decoded call
  int count = 0;
  constexpr Items() = default;
  constexpr Items(std::initializer_list<Argument> list) {
    for (const Argument& a : list) {
      item[count] = a.item;
      name[count++] = a.name;
    }
  }
};

struct HostFunction {
  int slot;
  const char* name;    // GBK, exactly the host's key in its function table
  const char* method;  // the HostApi method that calls it
  Items items;
  Reply reply;
  Record record = Record::kNoRecord;
  Form form = Form::kPlain;
};

namespace catalogue {
using enum WireKind;
using enum Reply;
using enum Record;
using enum Form;

constexpr Argument I64(const char* name) { return {kI64, name}; }
constexpr Argument I32(const char* name) { return {kI32, name}; }
constexpr Argument Bool8(const char* name) { return {kBool8, name}; }
constexpr Argument Text32(const char* name) { return {kText32, name}; }
constexpr Argument TextTail(const char* name) { return {kTextTail, name}; }
constexpr Argument Bytes32(const char* name) { return {kBytes32, name}; }
constexpr Argument MemRef(const char* name) { return {kMemRef, name}; }
constexpr Argument I64List(const char* name) { return {kI64List, name}; }
constexpr Argument Collection(const char* name) { return {kCollection, name}; }

inline constexpr HostFunction kHostFunctions[] = {
    // slot, host function, HostApi method, packet items (argument names), reply
    {2, "输出日志", "OutputLog", {I32("number"), Text32("text")}, kNone},  // arguments: message, then the number
    {3, "UinToUid", "UinToUid", {I64("account_number")}, kText, {}, kEmptyShortcut},
    {4, "UidToUin", "UidToUin", {TextTail("user_id")}, kInt64, {}, kEmptyShortcut},
    {5, "缓存_取QQ昵称", "CachedNickname", {I64("account_number")}, kText, {}, kEmptyShortcut},
    {6, "缓存_取群聊名称", "CachedGroupName", {I64("group")}, kText, {}, kEmptyShortcut},
    {7, "好友_处理验证请求", "HandleFriendRequest", {I64("account"), I64("requester"), I64("number")}, kOk},
    {8, "好友_删除", "DeleteFriend", {I64("account"), I64("friend_account")}, kOk},
    {9, "好友_点赞名片", "LikeFriendCard", {I64("account"), I64("friend_account"), I32("times")}, kOk},
    {10, "好友_置特别关心", "SetFriendSpecialCare", {I64("account"), I64("friend_account"), Bool8("on")}, kOk},
    {11, "好友_置消息免打扰", "SetFriendDoNotDisturb", {I64("account"), I64("friend_account"), Bool8("on")}, kOk},
    {12, "群聊_退出", "LeaveGroup", {I64("account"), I64("group")}, kOk},
    {13, "群聊_邀请好友", "InviteToGroup", {I64("account"), I64("group"), I64List("friends")}, kOk},
    {14, "群聊_移出成员", "RemoveGroupMembers", {I64("account"), I64("group"), I64List("members")}, kOk},
    {15, "群聊_处理验证请求", "HandleGroupRequest", {I64("account"), I32("number1"), I32("number2"), I64("long1"), I64("long2"), I64("long3"), I32("number3"), Text32("reason"), Bool8("flag")}, kOk},
    {16, "群聊_处理验证请求_过滤", "HandleGroupRequestFiltered", {I64("account"), I32("number1"), I32("number2"), I64("long1"), I64("long2"), I64("long3"), I32("number3"), Text32("reason"), Bool8("flag")}, kOk},
    {17, "群聊_取离线文件下载链接", "GroupOfflineFileLink", {I64("account"), I64("group"), I32("number"), Text32("text")}, kText},
    {18, "群聊_取异常成员列表", "GetAbnormalGroupMembers", {I64("account"), I64("group")}, kIdList},
    {19, "群聊_取成员列表", "GetGroupMembers", {I64("account"), I64("group")}, kRecordList, kMemberList},
    {20, "群聊_置名称", "SetGroupName", {I64("account"), I64("group"), TextTail("name")}, kOk},
    {21, "群聊_置备注", "SetGroupRemark", {I64("account"), I64("group"), TextTail("remark")}, kOk},
    {22, "发送消息_群聊", "SendGroupMessage", {I64("account"), I64("group"), TextTail("text")}, kSent},
    {23, "发送消息_临时", "SendTempMessage", {I64("account"), I64("group"), I64("member"), TextTail("text")}, kSent},
    {24, "发送消息_好友", "SendFriendMessage", {I64("account"), I64("friend_account"), TextTail("text")}, kSent},
    {25, "自身_取Cookies", "GetCookies", {I64("account"), TextTail("text")}, kText},
    {26, "群聊_置全体禁言", "SetGroupMuteAll", {I64("account"), I64("group"), Bool8("on")}, kOk},
    {27, "群聊_限制成员发言频率", "LimitGroupPostRate", {I64("account"), I64("group"), I32("rate")}, kOk},
    {28, "群聊_置成员名片", "SetMemberCard", {I64("account"), I64("group"), I64("member"), TextTail("card")}, kNone},
    {29, "群聊_置管理员", "SetGroupAdmin", {I64("account"), I64("group"), I64("member"), Bool8("on")}, kOk},
    {30, "群聊_打卡", "GroupCheckIn", {I64("account"), I64("group")}, kOk},
    {31, "取框架QQ", "GetFrameworkAccounts", {}, kText},
    {32, "自身_取Clientkey", "GetClientKey", {I64("account")}, kText},
    {33, "群聊_置禁言成员", "MuteGroupMember", {I64("account"), I64("group"), I64("member"), I32("seconds")}, kOk},
    {34, "自身_取好友列表", "GetFriendList", {I64("account")}, kRecordList, kFriend},
    {35, "自身_取群聊列表", "GetGroupList", {I64("account")}, kRecordList, kGroup},
    {36, "群聊_取管理员列表", "GetGroupAdmins", {I64("account"), I64("group")}, kIdList},  // like every list: returns the list's size
    {37, "群聊_撤回消息", "RecallGroupMessage", {I64("account"), I64("group"), I32("number1"), I32("number2")}, kOk},
    {38, "群聊_设置专属头衔", "SetMemberTitle", {I64("account"), I64("group"), I64("member"), TextTail("title")}, kOk},
    {39, "登录_扫码方式_拉取二维码", "FetchLoginQrCode", {}, kText},
    {40, "登录_扫码方式_查询二维码", "QueryLoginQrCode", {I32("number")}, kText},
    {41, "群聊_取成员信息", "GetGroupMember", {I64("account"), I64("group"), I64("member")}, kRecord, kMemberInfo},
    {42, "自身_取陌生人昵称", "GetStrangerNickname", {I64("account"), I64("stranger")}, kText},
    {43, "自身_取陌生人等级", "GetStrangerLevel", {I64("account"), I64("stranger")}, kInt32},
    {44, "登录_密码方式_添加账号", "AddPasswordAccount", {I64("account"), Text32("password"), I32("number")}, kOk},
    {45, "登录_密码方式_登录账号", "PasswordLogin", {I64("account")}, kInt32},
    {46, "登录_密码方式_获取滑块链接_官方", "GetSliderLinkOfficial", {I64("account")}, kText},
    {47, "登录_密码方式_提交滑块Ticket", "SubmitSliderTicket", {I64("account"), TextTail("ticket")}, kInt32},
    {48, "登录_密码方式_获取滑块链接_代理", "GetSliderLinkProxy", {I64("account")}, kText},
    {49, "登录_密码方式_获取滑块Ticket_代理", "GetSliderTicketProxy", {I64("account")}, kText},
    {50, "登录_密码方式_设备锁_发送手机验证码", "SendDeviceLockCode", {I64("account")}, kOk},
    {51, "登录_密码方式_设备锁_提交手机验证码", "SubmitDeviceLockCode", {I64("account"), TextTail("code")}, kOk},
    {52, "群聊_取群聊信息", "GetGroupInfo", {I64("account"), I64("group")}, kRecord, kGroup},
    {53, "取框架名称", "GetFrameworkName", {}, kText},
    {54, "取框架版本", "GetFrameworkVersion", {}, kText},
    {55, "群聊_发布公告", "PublishGroupNotice", {I64("account"), I64("group"), Text32("content"), Bool8("option1"), Bool8("option2"), Bool8("option3"), Bool8("option4"), Bool8("option5")}, kText},
    {56, "自身_发布说说", "PublishStatusPost", {I64("account"), Text32("content"), Bool8("option1"), Bool8("option2")}, kText},
    {57, "好友_置备注", "SetFriendRemark", {I64("account"), I64("friend_account"), TextTail("remark")}, kNone},
    {58, "自身_发布个性签名", "PublishSignature", {I64("account"), Text32("signature"), I32("number")}, kNone},  // the number defaults to 1
    {59, "群聊_分享音乐", "ShareMusicToGroup", {I64("account"), I64("group"), I32("number"), Text32("text1"), Text32("text2"), Text32("text3"), Text32("text4"), Text32("text5")}, kOk},
    {60, "好友_分享音乐", "ShareMusicToFriend", {I64("account"), I64("friend_account"), I32("number"), Text32("text1"), Text32("text2"), Text32("text3"), Text32("text4"), Text32("text5")}, kOk},
    {61, "群聊_置消息提醒方式", "SetGroupNotifyMode", {I64("account"), I64("group"), I32("mode")}, kOk},
    {62, "好友_取验证请求列表_过滤", "GetFriendRequestsFiltered", {I64("account")}, kRecordList, kFriendRequest},
    {63, "好友_处理验证请求_过滤", "HandleFriendRequestFiltered", {I64("account"), I64("requester")}, kOk},
    {64, "自身_修改昵称", "SetNickname", {I64("account"), TextTail("nickname")}, kOk},
    {65, "自身_取空间最新动态", "GetLatestFeeds", {I64("account")}, kRecordList, kFeed},
    {66, "好友_点赞说说", "LikeFriendPost", {I64("account"), I64("friend_account"), Text32("post"), Bool8("on")}, kNone},
    {67, "好友_拍一拍", "PokeFriend", {I64("account"), I64("friend_account")}, kOk},
    {68, "群聊_拍一拍", "PokeGroupMember", {I64("account"), I64("group"), I64("member")}, kOk},
    {69, "群聊_取幸运字符可抽取次数", "GroupLuckyDrawsLeft", {I64("account"), I64("group")}, kInt32},
    {70, "好友_取幸运字符可抽取次数", "FriendLuckyDrawsLeft", {I64("account"), I64("friend_account")}, kInt32},
    {71, "群聊_抽幸运字符", "DrawGroupLuckyCharacter", {I64("account"), I64("group")}, kOk},
    {72, "好友_抽幸运字符", "DrawFriendLuckyCharacter", {I64("account"), I64("friend_account")}, kOk},
    {73, "群聊_AI声聊", "GroupAiVoiceChat", {I64("account"), I64("group"), Text32("text1"), Text32("text2")}, kOk},
    {74, "登录_密码方式_扫码辅助登录", "StartQrAssistedLogin", {I64("account")}, kText},
    {75, "登录_密码方式_扫码辅助登录_心跳", "QrAssistedLoginHeartbeat", {I64("account"), Text32("text")}, kStatus},
    {76, "群聊_领取红包A", "ClaimGroupRedPacket", {I64("account"), I64("group"), I64("long1"), Text32("text1"), Text32("text2"), Text32("text3")}, kText},
    {77, "发送功能包", "SendFunctionPacket", {I64("account"), I32("number1"), Text32("text"), Bytes32("bytes"), I32("number2")}, kRawText},
    {78, "账号_可否二次登录", "CanLoginAgain", {I64("account")}, kOk},
    {79, "账号_上线", "BringOnline", {I64("account")}, kOk},
    {80, "账号_离线", "TakeOffline", {I64("account")}, kOk},
    {81, "账号_删除", "RemoveAccount", {I64("account")}, kOk},
    {82, "群聊_上传图片", "UploadGroupPicture", {I64("account"), I64("group"), I32("number"), MemRef("picture")}, kUpload},
    {83, "好友_上传图片", "UploadFriendPicture", {I64("account"), I64("friend_account"), I32("number"), MemRef("picture")}, kUpload},
    {84, "群聊_上传视频", "UploadGroupVideo", {I64("account"), I64("group"), MemRef("video")}, kUpload},
    {85, "好友_上传视频", "UploadFriendVideo", {I64("account"), I64("friend_account"), MemRef("video")}, kUpload},
    {86, "好友_上传语音", "UploadFriendVoice", {I64("account"), I64("friend_account"), MemRef("voice"), Bool8("flag")}, kUpload},        // the flag defaults to true
    {87, "群聊_上传语音", "UploadGroupVoice", {I64("account"), I64("group"), MemRef("voice"), I32("number"), Bool8("flag")}, kUpload},  // the flag defaults to true
    {88, "群聊_收钱_指定金额", "CollectGroupPayments", {I64("account"), I64("group"), Text32("title"), Collection("entries")}, kText},
    {89, "群聊_取语音下载链接", "GroupVoiceLink", {I64("account"), I64("group"), TextTail("text")}, kText},
    {90, "好友_取语音下载链接", "FriendVoiceLink", {I64("account"), I64("friend_account"), TextTail("text")}, kText},
    {91, "群聊_取小视频下载链接", "GroupShortVideoLink", {I64("account"), I64("group"), TextTail("text")}, kText},
    {92, "好友_取小视频下载链接", "FriendShortVideoLink", {I64("account"), I64("friend_account"), TextTail("text")}, kText},
    {93, "发送卡片_群聊", "SendGroupCard", {I64("account"), I64("group"), TextTail("card")}, kSent},
    {94, "群聊_取分享卡片", "GetGroupShareCard", {I64("account"), I64("group")}, kText},
    {95, "群聊_回应表情", "ReactToGroupMessage", {I64("account"), I64("group"), I32("number1"), I32("number2"), Bool8("on")}, kOk},
    {96, "登录_密码方式_身份验证_上传参数1", "UploadVerificationParams1", {I64("account"), Text32("text1"), Text32("text2")}, kText},
    {97, "登录_密码方式_身份验证_上传参数2", "UploadVerificationParams2", {I64("account"), Text32("text1"), Text32("text2"), Text32("text3")}, kText},
    {98, "登录_密码方式_身份验证_我已发送短信", "ConfirmVerificationSmsSent", {I64("account")}, kText},
    {99, "群聊_发送离线文件", "SendGroupOfflineFile", {I64("account"), I64("group"), MemRef("file"), Text32("file_name")}, kOk},
    {100, "好友_发送离线文件", "SendFriendOfflineFile", {I64("account"), I64("friend_account"), MemRef("file"), Text32("file_name")}, kOk},
    {101, "自身_更新头像", "UpdateAvatar", {I64("account"), MemRef("picture")}, kOk},
    {102, "群聊_更新头像", "UpdateGroupAvatar", {I64("account"), I64("group"), MemRef("picture")}, kOk},
    {103, "自身_取等级加速情况", "GetLevelAcceleration", {I64("account")}, kRawText, {}, kByAddress},
};

}  // namespace catalogue

using catalogue::kHostFunctions;

inline constexpr int kFirstSlot = 2;
inline constexpr int kLastSlot = 103;

// The catalogue line of `slot`; slots run 2 to 103 in table order.
constexpr const HostFunction& HostFunctionAt(int slot) { return kHostFunctions[slot - kFirstSlot]; }

// The line of a host function by the host's name, or by the name of its
// HostApi method; null when the catalogue has none.
constexpr const HostFunction* FindHostFunction(std::string_view name) {
  for (const HostFunction& f : kHostFunctions) {
    if (name == f.name) return &f;
  }
  return nullptr;
}
constexpr const HostFunction* FindHostMethod(std::string_view method) {
  for (const HostFunction& f : kHostFunctions) {
    if (method == f.method) return &f;
  }
  return nullptr;
}

static_assert(sizeof kHostFunctions / sizeof kHostFunctions[0] == kLastSlot - kFirstSlot + 1);
static_assert([] {
  for (int s = kFirstSlot; s <= kLastSlot; ++s) {
    const HostFunction& f = HostFunctionAt(s);
    if (f.slot != s) return false;
    for (int i = 0; i < f.items.count; ++i) {
      if (std::string_view(f.items.name[i]).empty()) return false;
      for (int j = 0; j < i; ++j) {
        if (std::string_view(f.items.name[i]) == f.items.name[j]) return false;
      }
    }
    for (int t = kFirstSlot; t < s; ++t) {
      if (std::string_view(f.method) == HostFunctionAt(t).method) return false;
    }
  }
  return true;
}(), "every slot in order, every argument named once, every method once");

// ---- the records of list and record replies ----------------------------------

// One field of a reply record (an i64, an i32 or a text32): its name, the member that holds it and, for a
// text, what a count of 0 reads as (null: the empty text, as with every
// text32; "Unknown" for a feed's text3).
template <typename Entry, typename Member>
struct EntryField {
  using entry_type = Entry;
  using member_type = Member;
  const char* name;
  Member Entry::* member;
  const char* when_empty = nullptr;
};

namespace reply_records {

template <typename Entry, typename Member>
  requires std::is_same_v<Member, int64_t> || std::is_same_v<Member, int32_t> || std::is_same_v<Member, GbkText>
constexpr EntryField<Entry, Member> Field(const char* name, Member Entry::* member, const char* when_empty = nullptr) {
  return {name, member, when_empty};
}

}  // namespace reply_records

template <typename Member>
constexpr WireKind KindOfMember() {
  if constexpr (std::is_same_v<Member, int64_t>) {
    return WireKind::kI64;
  } else if constexpr (std::is_same_v<Member, int32_t>) {
    return WireKind::kI32;
  } else {
    return WireKind::kText32;
  }
}

namespace reply_records {

// Each layout's entry type and fields, in reply order.
template <Record R> struct RecordFields;
template <> struct RecordFields<Record::kFriend> {
  using Entry = FriendEntry;
  static constexpr auto fields = std::tuple{Field("id", &Entry::id), Field("text1", &Entry::text1)};
};
template <> struct RecordFields<Record::kGroup> {
  using Entry = GroupEntry;
  static constexpr auto fields =
      std::tuple{Field("id", &Entry::id), Field("text1", &Entry::text1), Field("number1", &Entry::number1)};
};
// The member list reads number4, the member details number5 (the other is left as it was).
template <> struct RecordFields<Record::kMemberList> {
  using Entry = MemberEntry;
  static constexpr auto fields =
      std::tuple{Field("id", &Entry::id),           Field("text1", &Entry::text1),     Field("text2", &Entry::text2),
                 Field("text3", &Entry::text3),     Field("number1", &Entry::number1), Field("number2", &Entry::number2),
                 Field("number3", &Entry::number3), Field("number4", &Entry::number4)};
};
template <> struct RecordFields<Record::kMemberInfo> {
  using Entry = MemberEntry;
  static constexpr auto fields =
      std::tuple{Field("id", &Entry::id),           Field("text1", &Entry::text1),     Field("text2", &Entry::text2),
                 Field("text3", &Entry::text3),     Field("number1", &Entry::number1), Field("number2", &Entry::number2),
                 Field("number3", &Entry::number3), Field("number5", &Entry::number5)};
};
template <> struct RecordFields<Record::kFriendRequest> {
  using Entry = FriendRequestEntry;
  static constexpr auto fields = std::tuple{Field("id", &Entry::id), Field("text1", &Entry::text1),
                                            Field("text2", &Entry::text2), Field("number1", &Entry::number1)};
};
template <> struct RecordFields<Record::kFeed> {
  using Entry = FeedEntry;
  static constexpr auto fields =
      std::tuple{Field("id", &Entry::id), Field("text1", &Entry::text1), Field("number1", &Entry::number1),
                 Field("text2", &Entry::text2), Field("text3", &Entry::text3, "Unknown")};
};

}  // namespace reply_records

using reply_records::RecordFields;

// The same fields for code that reads them at run time.
struct RecordField {
  const char* name;
  WireKind kind;
  const char* when_empty;  // see EntryField
};

template <Record R>
inline constexpr auto kRecordFieldList = std::apply(
    [](const auto&... f) {
      return std::array<RecordField, sizeof...(f)>{
          RecordField{f.name, KindOfMember<typename std::remove_cvref_t<decltype(f)>::member_type>(), f.when_empty}...};
    },
    RecordFields<R>::fields);

inline constexpr RecordField kIdListElement[] = {{"id", WireKind::kI64, nullptr}};

// The fields of one entry of `record`'s layout (kNoRecord: an id list's element).
constexpr std::span<const RecordField> FieldsOf(Record record) {
  switch (record) {
    case Record::kFriend: return kRecordFieldList<Record::kFriend>;
    case Record::kGroup: return kRecordFieldList<Record::kGroup>;
    case Record::kMemberList: return kRecordFieldList<Record::kMemberList>;
    case Record::kMemberInfo: return kRecordFieldList<Record::kMemberInfo>;
    case Record::kFriendRequest: return kRecordFieldList<Record::kFriendRequest>;
    case Record::kFeed: return kRecordFieldList<Record::kFeed>;
    case Record::kNoRecord: break;
  }
  return kIdListElement;
}

// The fewest reply bytes one entry takes (all its texts empty).
constexpr int32_t SmallestEntry(Record record) {
  int32_t size = 0;
  for (const RecordField& f : FieldsOf(record)) size += f.kind == WireKind::kI64 ? 8 : 4;
  return size;
}
