// hostsim_probe.dll: a small plug-in of this host other than Nerevo.dll, for
// the simulator's tests. It decodes every push with the plug-in's own event
// decoders and reports the whole record through "输出日志", so a scenario can
// see what reached the decoder field by field:
//   GroupMessageEvent long1=10001 short1=0 ... text1="ping" ...
// and it answers a few messages through the typed host client:
//   group "ping"     发送消息_群聊 "pong" to the same group
//   group "friends"  自身_取好友列表, the entries logged
//   group "accounts" 取框架QQ, the text logged
//   group "may"      账号_可否二次登录 for the account, the answer logged
//   group "picture"  群聊_上传图片 of four bytes, the result logged
//   friend message   发送消息_好友 with the text reversed
// A channel message is logged as the text the host passed.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/host_api.h"
#include "events/event_decoders.h"
#include "events/event_push_list.h"
#include "hostsim/probe/describe_event.h"
#include "shell/identity.h"
#include "shell/plugin_state.h"
#include "win/module_folder.h"

namespace {

void Log(const std::string& text) { Host().OutputLog(text); }

// Every push is logged whole; two are answered as well.
template <typename Record>
void Report(const GbkText& hex) {
  Log(Describe(DecodeEvent<Record>(hex)));
}

template <>
void Report<GroupMessageEvent>(const GbkText& hex) {
  const GroupMessageEvent e = DecodeEvent<GroupMessageEvent>(hex);
  Log(Describe(e));
  if (e.text1 == "ping") {
    Host().SendGroupMessage(e.long1, e.long2, "pong");
  } else if (e.text1 == "friends") {
    std::vector<FriendEntry> friends;
    std::string line = "friends " + std::to_string(Host().GetFriendList(e.long1, friends)) + ":";
    for (const FriendEntry& f : friends) {
      line += " ";
      line += std::to_string(f.id) + " \"" + f.text1 + "\";";
    }
    Log(line);
  } else if (e.text1 == "accounts") {
    Log("accounts " + Host().GetFrameworkAccounts());
  } else if (e.text1 == "may") {
    Log(Host().CanLoginAgain(e.long1) ? "may log in again: yes" : "may log in again: no");
  } else if (e.text1 == "picture") {
    Log("uploaded \"" + Host().UploadGroupPicture(e.long1, e.long2, 7, ByteBuffer{0x89, 0x50, 0x4E, 0x47}) + "\"");
  }
}

template <>
void Report<FriendMessageEvent>(const GbkText& hex) {
  const FriendMessageEvent e = DecodeEvent<FriendMessageEvent>(hex);
  Log(Describe(e));
  GbkText reversed = e.text1;
  std::reverse(reversed.begin(), reversed.end());
  Host().SendFriendMessage(e.long1, e.long2, reversed);
}

// The probe introduces itself as Nerevo does, so the simulator's handshake
// checks hold for it too.
const PluginIdentity kProbeIdentity = {"Nerevo", "Tamsel", "1.0.1", "每一分钟检测未失效账号并登录"};

}  // namespace

extern "C" {

const char* __stdcall Init_Vora(uint32_t host_table_callback) {
  LastIdentityText() = BuildIdentity(kProbeIdentity, host_table_callback);
  return LastIdentityText().c_str();
}

void __stdcall PluginMenu() {}
void __stdcall PluginDisable() {}
void __stdcall PluginUnload() {}

int32_t __stdcall PluginEnable() {
  Log("probe enabled");
  return 1;
}

// Push<Name> for each push of the list (events/event_push_list.h).
#define NEREVO_PROBE_RECORD_PUSH(ordinal, Name, entry, Record) \
  void __stdcall Push##Name(const char* hex) { Report<Record>(CopyHostText(hex)); }
#define NEREVO_PROBE_PACKET_PUSH(ordinal, Name, entry) \
  void __stdcall Push##Name(const char* hex) { Log("channel \"" + CopyHostText(hex) + "\""); }
NEREVO_EVENT_PUSHES(NEREVO_PROBE_RECORD_PUSH, NEREVO_PROBE_PACKET_PUSH)
#undef NEREVO_PROBE_RECORD_PUSH
#undef NEREVO_PROBE_PACKET_PUSH

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    RecordModuleFolder(instance);
    StartUp();
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    TearDown();
  }
  return TRUE;
}

}  // extern "C"
