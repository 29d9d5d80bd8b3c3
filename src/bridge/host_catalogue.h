// The host's function set as data: for every HostApi method its slot, the
// name of the host function it calls, the packet items it sends in order and
// the way it reads the reply. HostApi's methods are thin shells over this
// table (host_api.cpp), and the catalogue test reads it line by line against
// the host's function list.
//
// Packet items (all integers big-endian):
//   i64, i32        8 / 4 bytes          bool8     1 byte, 1 or 0
//   text32          i32 count, bytes     textTail  bytes alone, last item only
//   bytes32         i32 count, bytes     memref    i32 address, i32 count: the
//                                                  host reads the caller's bytes
//   i64list         i32 count, i64 each  collection i32 count, then per entry
//                                                  i64 id, i32 amount x 100
#pragma once

#include <cstdint>
#include <initializer_list>

enum class Item : uint8_t { kI64, kI32, kBool8, kText32, kTextTail, kBytes32, kMemRef, kI64List, kCollection };

// How a reply is read (the hex text decoded, then read from its start):
//   kNone     not examined                kOk      u8 == 1
//   kStatus   u8 as a number              kInt32 / kInt64   i32 / i64
//   kText     all bytes as text           kRawText the reply text as given
//   kSent     u8 == 1, then two i32 into the caller's numbers
//   kUpload   u8 != 0, then the rest as text
//   kIdList   i32 count, i64 each         kRecordList  i32 count, records
//   kRecord   u8 != 0, then one record
enum class Reply : uint8_t { kNone, kOk, kStatus, kInt32, kInt64, kText, kRawText, kSent, kUpload, kIdList, kRecordList, kRecord };

// The record layouts of list and record replies; texts are text32.
//   kFriend         FriendEntry: i64 id, text1
//   kGroup          GroupEntry: i64 id, text1, i32 number1
//   kMemberList     MemberEntry: i64 id, text1..text3, i32 number1..number4
//   kMemberInfo     MemberEntry: i64 id, text1..text3, i32 number1, 2, 3, 5
//   kFriendRequest  FriendRequestEntry: i64 id, text1, text2, i32 number1
//   kFeed           FeedEntry: i64 id, text1, i32 number1, text2, text3
//                   (a text3 of count 0 reads as "Unknown")
enum class Record : uint8_t { kNoRecord, kFriend, kGroup, kMemberList, kMemberInfo, kFriendRequest, kFeed };

// Special handling of a few functions.
//   kEmptyShortcut  an empty reply returns at once (empty text or 0)
//   kByAddress      the packet goes by address and length, not as hex text
enum class Form : uint8_t { kPlain, kEmptyShortcut, kByAddress };

struct Items {
  static constexpr int kMax = 10;
  Item item[kMax] = {};
  int count = 0;
  constexpr Items() = default;
  constexpr Items(std::initializer_list<Item> list) {
    for (Item i : list) item[count++] = i;
  }
};

struct HostFunction {
  int slot;
  const char* name;  // GBK, exactly the host's key in its function table
  Items items;
  Reply reply;
  Record record = Record::kNoRecord;
  Form form = Form::kPlain;
};

namespace catalogue {
using enum Item;
using enum Reply;
using enum Record;
using enum Form;

inline constexpr HostFunction kHostFunctions[] = {
    // slot, host function, packet items, reply
    {2, "输出日志", {kI32, kText32}, kNone},  // arguments: message, then the number
    {3, "UinToUid", {kI64}, kText, {}, kEmptyShortcut},
    {4, "UidToUin", {kTextTail}, kInt64, {}, kEmptyShortcut},
    {5, "缓存_取QQ昵称", {kI64}, kText, {}, kEmptyShortcut},
    {6, "缓存_取群聊名称", {kI64}, kText, {}, kEmptyShortcut},
    {7, "好友_处理验证请求", {kI64, kI64, kI64}, kOk},
    {8, "好友_删除", {kI64, kI64}, kOk},
    {9, "好友_点赞名片", {kI64, kI64, kI32}, kOk},
    {10, "好友_置特别关心", {kI64, kI64, kBool8}, kOk},
    {11, "好友_置消息免打扰", {kI64, kI64, kBool8}, kOk},
    {12, "群聊_退出", {kI64, kI64}, kOk},
    {13, "群聊_邀请好友", {kI64, kI64, kI64List}, kOk},
    {14, "群聊_移出成员", {kI64, kI64, kI64List}, kOk},
    {15, "群聊_处理验证请求", {kI64, kI32, kI32, kI64, kI64, kI64, kI32, kText32, kBool8}, kOk},
    {16, "群聊_处理验证请求_过滤", {kI64, kI32, kI32, kI64, kI64, kI64, kI32, kText32, kBool8}, kOk},
    {17, "群聊_取离线文件下载链接", {kI64, kI64, kI32, kText32}, kText},
    {18, "群聊_取异常成员列表", {kI64, kI64}, kIdList},
    {19, "群聊_取成员列表", {kI64, kI64}, kRecordList, kMemberList},
    {20, "群聊_置名称", {kI64, kI64, kTextTail}, kOk},
    {21, "群聊_置备注", {kI64, kI64, kTextTail}, kOk},
    {22, "发送消息_群聊", {kI64, kI64, kTextTail}, kSent},
    {23, "发送消息_临时", {kI64, kI64, kI64, kTextTail}, kSent},
    {24, "发送消息_好友", {kI64, kI64, kTextTail}, kSent},
    {25, "自身_取Cookies", {kI64, kTextTail}, kText},
    {26, "群聊_置全体禁言", {kI64, kI64, kBool8}, kOk},
    {27, "群聊_限制成员发言频率", {kI64, kI64, kI32}, kOk},
    {28, "群聊_置成员名片", {kI64, kI64, kI64, kTextTail}, kNone},
    {29, "群聊_置管理员", {kI64, kI64, kI64, kBool8}, kOk},
    {30, "群聊_打卡", {kI64, kI64}, kOk},
    {31, "取框架QQ", {}, kText},
    {32, "自身_取Clientkey", {kI64}, kText},
    {33, "群聊_置禁言成员", {kI64, kI64, kI64, kI32}, kOk},
    {34, "自身_取好友列表", {kI64}, kRecordList, kFriend},
    {35, "自身_取群聊列表", {kI64}, kRecordList, kGroup},
    {36, "群聊_取管理员列表", {kI64, kI64}, kIdList},  // like every list: returns the list's size
    {37, "群聊_撤回消息", {kI64, kI64, kI32, kI32}, kOk},
    {38, "群聊_设置专属头衔", {kI64, kI64, kI64, kTextTail}, kOk},
    {39, "登录_扫码方式_拉取二维码", {}, kText},
    {40, "登录_扫码方式_查询二维码", {kI32}, kText},
    {41, "群聊_取成员信息", {kI64, kI64, kI64}, kRecord, kMemberInfo},
    {42, "自身_取陌生人昵称", {kI64, kI64}, kText},
    {43, "自身_取陌生人等级", {kI64, kI64}, kInt32},
    {44, "登录_密码方式_添加账号", {kI64, kText32, kI32}, kOk},
    {45, "登录_密码方式_登录账号", {kI64}, kInt32},
    {46, "登录_密码方式_获取滑块链接_官方", {kI64}, kText},
    {47, "登录_密码方式_提交滑块Ticket", {kI64, kTextTail}, kInt32},
    {48, "登录_密码方式_获取滑块链接_代理", {kI64}, kText},
    {49, "登录_密码方式_获取滑块Ticket_代理", {kI64}, kText},
    {50, "登录_密码方式_设备锁_发送手机验证码", {kI64}, kOk},
    {51, "登录_密码方式_设备锁_提交手机验证码", {kI64, kTextTail}, kOk},
    {52, "群聊_取群聊信息", {kI64, kI64}, kRecord, kGroup},
    {53, "取框架名称", {}, kText},
    {54, "取框架版本", {}, kText},
    {55, "群聊_发布公告", {kI64, kI64, kText32, kBool8, kBool8, kBool8, kBool8, kBool8}, kText},
    {56, "自身_发布说说", {kI64, kText32, kBool8, kBool8}, kText},
    {57, "好友_置备注", {kI64, kI64, kTextTail}, kNone},
    {58, "自身_发布个性签名", {kI64, kText32, kI32}, kNone},  // the number defaults to 1
    {59, "群聊_分享音乐", {kI64, kI64, kI32, kText32, kText32, kText32, kText32, kText32}, kOk},
    {60, "好友_分享音乐", {kI64, kI64, kI32, kText32, kText32, kText32, kText32, kText32}, kOk},
    {61, "群聊_置消息提醒方式", {kI64, kI64, kI32}, kOk},
    {62, "好友_取验证请求列表_过滤", {kI64}, kRecordList, kFriendRequest},
    {63, "好友_处理验证请求_过滤", {kI64, kI64}, kOk},
    {64, "自身_修改昵称", {kI64, kTextTail}, kOk},
    {65, "自身_取空间最新动态", {kI64}, kRecordList, kFeed},
    {66, "好友_点赞说说", {kI64, kI64, kText32, kBool8}, kNone},
    {67, "好友_拍一拍", {kI64, kI64}, kOk},
    {68, "群聊_拍一拍", {kI64, kI64, kI64}, kOk},
    {69, "群聊_取幸运字符可抽取次数", {kI64, kI64}, kInt32},
    {70, "好友_取幸运字符可抽取次数", {kI64, kI64}, kInt32},
    {71, "群聊_抽幸运字符", {kI64, kI64}, kOk},
    {72, "好友_抽幸运字符", {kI64, kI64}, kOk},
    {73, "群聊_AI声聊", {kI64, kI64, kText32, kText32}, kOk},
    {74, "登录_密码方式_扫码辅助登录", {kI64}, kText},
    {75, "登录_密码方式_扫码辅助登录_心跳", {kI64, kText32}, kStatus},
    {76, "群聊_领取红包A", {kI64, kI64, kI64, kText32, kText32, kText32}, kText},
    {77, "发送功能包", {kI64, kI32, kText32, kBytes32, kI32}, kRawText},
    {78, "账号_可否二次登录", {kI64}, kOk},
    {79, "账号_上线", {kI64}, kOk},
    {80, "账号_离线", {kI64}, kOk},
    {81, "账号_删除", {kI64}, kOk},
    {82, "群聊_上传图片", {kI64, kI64, kI32, kMemRef}, kUpload},
    {83, "好友_上传图片", {kI64, kI64, kI32, kMemRef}, kUpload},
    {84, "群聊_上传视频", {kI64, kI64, kMemRef}, kUpload},
    {85, "好友_上传视频", {kI64, kI64, kMemRef}, kUpload},
    {86, "好友_上传语音", {kI64, kI64, kMemRef, kBool8}, kUpload},        // the flag defaults to true
    {87, "群聊_上传语音", {kI64, kI64, kMemRef, kI32, kBool8}, kUpload},  // the flag defaults to true
    {88, "群聊_收钱_指定金额", {kI64, kI64, kText32, kCollection}, kText},
    {89, "群聊_取语音下载链接", {kI64, kI64, kTextTail}, kText},
    {90, "好友_取语音下载链接", {kI64, kI64, kTextTail}, kText},
    {91, "群聊_取小视频下载链接", {kI64, kI64, kTextTail}, kText},
    {92, "好友_取小视频下载链接", {kI64, kI64, kTextTail}, kText},
    {93, "发送卡片_群聊", {kI64, kI64, kTextTail}, kSent},
    {94, "群聊_取分享卡片", {kI64, kI64}, kText},
    {95, "群聊_回应表情", {kI64, kI64, kI32, kI32, kBool8}, kOk},
    {96, "登录_密码方式_身份验证_上传参数1", {kI64, kText32, kText32}, kText},
    {97, "登录_密码方式_身份验证_上传参数2", {kI64, kText32, kText32, kText32}, kText},
    {98, "登录_密码方式_身份验证_我已发送短信", {kI64}, kText},
    {99, "群聊_发送离线文件", {kI64, kI64, kMemRef, kText32}, kOk},
    {100, "好友_发送离线文件", {kI64, kI64, kMemRef, kText32}, kOk},
    {101, "自身_更新头像", {kI64, kMemRef}, kOk},
    {102, "群聊_更新头像", {kI64, kI64, kMemRef}, kOk},
    {103, "自身_取等级加速情况", {kI64}, kRawText, {}, kByAddress},
};

}  // namespace catalogue

using catalogue::kHostFunctions;

inline constexpr int kFirstSlot = 2;
inline constexpr int kLastSlot = 103;

// The catalogue line of `slot`; slots run 2 to 103 in table order.
constexpr const HostFunction& HostFunctionAt(int slot) { return kHostFunctions[slot - kFirstSlot]; }

static_assert(sizeof kHostFunctions / sizeof kHostFunctions[0] == kLastSlot - kFirstSlot + 1);
static_assert([] {
  for (int s = kFirstSlot; s <= kLastSlot; ++s) {
    if (HostFunctionAt(s).slot != s) return false;
  }
  return true;
}());
