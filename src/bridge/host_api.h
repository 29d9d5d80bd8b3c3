// HostApi: the plug-in's client of the host's function set, one method per
// host function, declared in slot order (slot 2 first).
//
// Every method packs its arguments into the packet its catalogue line gives
// (host_catalogue.h), calls the host function of that name through its
// connection and reads the reply as the line says. Nothing fails loudly: a
// function the host does not offer, a null or short reply, or a reply that is
// not hex all end in the empty result of the reply kind (false, 0, the empty
// text, an empty list, outputs left alone).
//
// `account` is always the host account on whose behalf the host acts; group,
// friend and member numbers are 64-bit. Texts and byte buffers are only read;
// byte buffers sent by reference (memref) must stay unchanged until the call
// returns, which they do since the call is synchronous.
//
// List outputs are emptied first and then filled in reply order. A list reply
// is trusted only as far as its bytes go: its entry count is read as 0 when
// negative, and at most R / s + 1 entries are read, where R is the number of
// bytes after the count and s the smallest size one entry has in a reply (an
// entry with empty texts). So a count one higher than the data still gives its
// last entry as zeros and empty texts, while a count the reply cannot back
// allocates nothing beyond what its size allows. List methods return the
// number of entries they put in the list.
//
// A plug-in gets its HostApi from the shell (or the kit's test host), which
// connects it to the host; without a connection every method gives its empty
// result. How it is connected is the shell's business
// (bridge/host_api_connection.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/bytes.h"
#include "bridge/host_api_records.h"

struct HostConnection;

class HostApi {
 public:
  HostApi() = default;  // not connected
  HostApi(const HostApi&) = delete;
  HostApi& operator=(const HostApi&) = delete;

  // ---- slots 2 to 6: the host, conversions, the host's cache ----
  void OutputLog(const GbkText& text, int32_t number = 0);     // 2
  GbkText UinToUid(int64_t account_number);                     // 3
  int64_t UidToUin(const GbkText& user_id);                     // 4
  GbkText CachedNickname(int64_t account_number);               // 5
  GbkText CachedGroupName(int64_t group);                       // 6

  // ---- slots 7 to 33 ----
  bool HandleFriendRequest(int64_t account, int64_t requester, int64_t number);                    // 7
  bool DeleteFriend(int64_t account, int64_t friend_account);                                       // 8
  bool LikeFriendCard(int64_t account, int64_t friend_account, int32_t times);                      // 9
  bool SetFriendSpecialCare(int64_t account, int64_t friend_account, bool on);                      // 10
  bool SetFriendDoNotDisturb(int64_t account, int64_t friend_account, bool on);                     // 11
  bool LeaveGroup(int64_t account, int64_t group);                                                  // 12
  bool InviteToGroup(int64_t account, int64_t group, const std::vector<int64_t>& friends);          // 13
  bool RemoveGroupMembers(int64_t account, int64_t group, const std::vector<int64_t>& members);     // 14
  bool HandleGroupRequest(int64_t account, int32_t number1, int32_t number2, int64_t long1, int64_t long2,
                          int64_t long3, int32_t number3, const GbkText& reason, bool flag);        // 15
  bool HandleGroupRequest(int64_t account, int32_t number1, int32_t number2, int64_t long1, int64_t long2,
                          int64_t long3, int32_t number3, bool flag);    // 15, reason left out: empty
  bool HandleGroupRequestFiltered(int64_t account, int32_t number1, int32_t number2, int64_t long1,
                                  int64_t long2, int64_t long3, int32_t number3, const GbkText& reason,
                                  bool flag);  // 16
  bool HandleGroupRequestFiltered(int64_t account, int32_t number1, int32_t number2, int64_t long1,
                                  int64_t long2, int64_t long3, int32_t number3,
                                  bool flag);  // 16, reason left out: empty
  GbkText GroupOfflineFileLink(int64_t account, int64_t group, int32_t number, const GbkText& text);  // 17
  int32_t GetAbnormalGroupMembers(int64_t account, int64_t group, std::vector<int64_t>& members);    // 18
  int32_t GetGroupMembers(int64_t account, int64_t group, std::vector<MemberEntry>& members);       // 19
  bool SetGroupName(int64_t account, int64_t group, const GbkText& name);                           // 20
  bool SetGroupRemark(int64_t account, int64_t group, const GbkText& remark);                       // 21
  // The sends store the reply's two numbers (which "群聊_撤回消息" takes back)
  // only on success, and only where the caller gives a place for them.
  bool SendGroupMessage(int64_t account, int64_t group, const GbkText& text, int32_t* number1 = nullptr,
                        int32_t* number2 = nullptr);  // 22
  bool SendTempMessage(int64_t account, int64_t group, int64_t member, const GbkText& text,
                       int32_t* number1 = nullptr, int32_t* number2 = nullptr);  // 23
  bool SendFriendMessage(int64_t account, int64_t friend_account, const GbkText& text, int32_t* number1 = nullptr,
                         int32_t* number2 = nullptr);                                 // 24
  GbkText GetCookies(int64_t account, const GbkText& text);                          // 25
  bool SetGroupMuteAll(int64_t account, int64_t group, bool on);                      // 26
  bool LimitGroupPostRate(int64_t account, int64_t group, int32_t rate);              // 27
  void SetMemberCard(int64_t account, int64_t group, int64_t member, const GbkText& card);  // 28
  bool SetGroupAdmin(int64_t account, int64_t group, int64_t member, bool on);        // 29
  bool GroupCheckIn(int64_t account, int64_t group);                                  // 30

  // ---- slots 31 to 58 ----
  GbkText GetFrameworkAccounts();                                                     // 31
  GbkText GetClientKey(int64_t account);                                              // 32
  bool MuteGroupMember(int64_t account, int64_t group, int64_t member, int32_t seconds);  // 33
  int32_t GetFriendList(int64_t account, std::vector<FriendEntry>& friends);          // 34
  int32_t GetGroupList(int64_t account, std::vector<GroupEntry>& groups);             // 35
  int32_t GetGroupAdmins(int64_t account, int64_t group, std::vector<int64_t>& admins);  // 36
  bool RecallGroupMessage(int64_t account, int64_t group, int32_t number1, int32_t number2);  // 37
  bool SetMemberTitle(int64_t account, int64_t group, int64_t member, const GbkText& title);  // 38
  GbkText FetchLoginQrCode();                                                         // 39
  GbkText QueryLoginQrCode(int32_t number);                                           // 40
  bool GetGroupMember(int64_t account, int64_t group, int64_t member, MemberEntry& entry);  // 41
  GbkText GetStrangerNickname(int64_t account, int64_t stranger);                     // 42
  int32_t GetStrangerLevel(int64_t account, int64_t stranger);                        // 43
  bool AddPasswordAccount(int64_t account, const GbkText& password, int32_t number);  // 44
  int32_t PasswordLogin(int64_t account);                                             // 45
  GbkText GetSliderLinkOfficial(int64_t account);                                     // 46
  int32_t SubmitSliderTicket(int64_t account, const GbkText& ticket);                 // 47
  GbkText GetSliderLinkProxy(int64_t account);                                        // 48
  GbkText GetSliderTicketProxy(int64_t account);                                      // 49
  bool SendDeviceLockCode(int64_t account);                                           // 50
  bool SubmitDeviceLockCode(int64_t account, const GbkText& code);                    // 51
  bool GetGroupInfo(int64_t account, int64_t group, GroupEntry& entry);               // 52
  GbkText GetFrameworkName();                                                         // 53
  GbkText GetFrameworkVersion();                                                      // 54
  GbkText PublishGroupNotice(int64_t account, int64_t group, const GbkText& content, bool option1, bool option2,
                             bool option3, bool option4, bool option5);               // 55
  GbkText PublishStatusPost(int64_t account, const GbkText& content, bool option1, bool option2);  // 56
  void SetFriendRemark(int64_t account, int64_t friend_account, const GbkText& remark);  // 57
  void PublishSignature(int64_t account, const GbkText& signature, int32_t number = 1);  // 58

  // ---- slots 59 to 81 ----
  bool ShareMusicToGroup(int64_t account, int64_t group, int32_t number, const GbkText& text1, const GbkText& text2,
                         const GbkText& text3, const GbkText& text4, const GbkText& text5);  // 59
  bool ShareMusicToFriend(int64_t account, int64_t friend_account, int32_t number, const GbkText& text1,
                          const GbkText& text2, const GbkText& text3, const GbkText& text4,
                          const GbkText& text5);                                      // 60
  bool SetGroupNotifyMode(int64_t account, int64_t group, int32_t mode);              // 61
  int32_t GetFriendRequestsFiltered(int64_t account, std::vector<FriendRequestEntry>& requests);  // 62
  bool HandleFriendRequestFiltered(int64_t account, int64_t requester);               // 63
  bool SetNickname(int64_t account, const GbkText& nickname);                         // 64
  int32_t GetLatestFeeds(int64_t account, std::vector<FeedEntry>& feeds);             // 65
  void LikeFriendPost(int64_t account, int64_t friend_account, const GbkText& post, bool on);  // 66
  bool PokeFriend(int64_t account, int64_t friend_account);                           // 67
  bool PokeGroupMember(int64_t account, int64_t group, int64_t member);               // 68
  int32_t GroupLuckyDrawsLeft(int64_t account, int64_t group);                        // 69
  int32_t FriendLuckyDrawsLeft(int64_t account, int64_t friend_account);              // 70
  bool DrawGroupLuckyCharacter(int64_t account, int64_t group);                       // 71
  bool DrawFriendLuckyCharacter(int64_t account, int64_t friend_account);             // 72
  bool GroupAiVoiceChat(int64_t account, int64_t group, const GbkText& text1, const GbkText& text2);  // 73
  GbkText StartQrAssistedLogin(int64_t account);                                      // 74
  int32_t QrAssistedLoginHeartbeat(int64_t account, const GbkText& text);             // 75
  GbkText ClaimGroupRedPacket(int64_t account, int64_t group, int64_t long1, const GbkText& text1,
                              const GbkText& text2, const GbkText& text3);            // 76
  // The reply comes back as the host gave it, not hex-decoded.
  GbkText SendFunctionPacket(int64_t account, int32_t number1, const GbkText& text, const ByteBuffer& bytes,
                             int32_t number2);                                        // 77
  bool CanLoginAgain(int64_t account);                                                // 78
  bool BringOnline(int64_t account);                                                  // 79
  bool TakeOffline(int64_t account);                                                  // 80
  bool RemoveAccount(int64_t account);                                                // 81

  // ---- slots 82 to 103 ----
  GbkText UploadGroupPicture(int64_t account, int64_t group, int32_t number, const ByteBuffer& picture);  // 82
  GbkText UploadFriendPicture(int64_t account, int64_t friend_account, int32_t number,
                              const ByteBuffer& picture);                             // 83
  GbkText UploadGroupVideo(int64_t account, int64_t group, const ByteBuffer& video);  // 84
  GbkText UploadFriendVideo(int64_t account, int64_t friend_account, const ByteBuffer& video);  // 85
  GbkText UploadFriendVoice(int64_t account, int64_t friend_account, const ByteBuffer& voice,
                            bool flag = true);                                        // 86
  GbkText UploadGroupVoice(int64_t account, int64_t group, const ByteBuffer& voice, int32_t number,
                           bool flag = true);                                         // 87
  GbkText CollectGroupPayments(int64_t account, int64_t group, const GbkText& title,
                               const std::vector<CollectionEntry>& entries);          // 88
  GbkText GroupVoiceLink(int64_t account, int64_t group, const GbkText& text);        // 89
  GbkText FriendVoiceLink(int64_t account, int64_t friend_account, const GbkText& text);   // 90
  GbkText GroupShortVideoLink(int64_t account, int64_t group, const GbkText& text);   // 91
  GbkText FriendShortVideoLink(int64_t account, int64_t friend_account, const GbkText& text);   // 92
  bool SendGroupCard(int64_t account, int64_t group, const GbkText& card, int32_t* number1 = nullptr,
                     int32_t* number2 = nullptr);                                     // 93
  GbkText GetGroupShareCard(int64_t account, int64_t group);                          // 94
  bool ReactToGroupMessage(int64_t account, int64_t group, int32_t number1, int32_t number2, bool on);  // 95
  GbkText UploadVerificationParams1(int64_t account, const GbkText& text1, const GbkText& text2);  // 96
  GbkText UploadVerificationParams2(int64_t account, const GbkText& text1, const GbkText& text2,
                                    const GbkText& text3);                            // 97
  GbkText ConfirmVerificationSmsSent(int64_t account);                                // 98
  bool SendGroupOfflineFile(int64_t account, int64_t group, const ByteBuffer& file, const GbkText& file_name);  // 99
  bool SendFriendOfflineFile(int64_t account, int64_t friend_account, const ByteBuffer& file,
                             const GbkText& file_name);                               // 100
  bool UpdateAvatar(int64_t account, const ByteBuffer& picture);                      // 101
  bool UpdateGroupAvatar(int64_t account, int64_t group, const ByteBuffer& picture);  // 102
  // Sent by address (the host gets the packet's address and length 8); the
  // reply comes back as the host gave it.
  GbkText GetLevelAcceleration(int64_t account);                                      // 103

 private:
  friend struct HostApiConnection;  // bridge/host_api_connection.h
  std::atomic<std::shared_ptr<const HostConnection>> connection_;
};
