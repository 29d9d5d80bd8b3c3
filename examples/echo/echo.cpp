// Echo: a small plug-in on the Nerevo kit. It answers "ping" in a group with
// "pong" in the same group, and a friend's message with its text reversed,
// character by character (a Chinese character is two GBK bytes and stays
// whole). It logs one line when it is enabled.
//
// The fields it reads (the simulator's push steps call them account, group,
// from and text): long1 is the robot account the message came to; in a group
// message long2 is the group and long3 the sender, in a friend message long2
// is the friend; text1 is the message.
#include <string_view>

#include "base/gbk_text.h"
#include "shell/plugin_handlers.h"

namespace {

// The characters of `text` in reverse order. A byte that begins no whole
// character (a stray lead byte) counts as a character of its own.
GbkText ReverseCharacters(std::string_view text) {
  GbkText out(text.size(), '\0');
  size_t end = out.size();
  for (size_t at = 0; at < text.size();) {
    const size_t length = GbkCharLength(text, at);
    end -= length;
    out.replace(end, length, text.substr(at, length));
    at += length;
  }
  return out;
}

class EchoHandlers : public PluginHandlers {
 public:
  void OnEnable(HostApi& host) override { host.OutputLog("Echo 已启用：群里发 ping 回 pong，好友消息倒序回复"); }

  void OnGroupMessage(HostApi& host, const GroupMessageEvent& message) override {
    if (message.text1 == "ping") host.SendGroupMessage(message.long1, message.long2, "pong");
  }

  void OnFriendMessage(HostApi& host, const FriendMessageEvent& message) override {
    if (message.text1.empty()) return;  // nothing to send back
    host.SendFriendMessage(message.long1, message.long2, ReverseCharacters(message.text1));
  }
};

}  // namespace

NEREVO_PLUGIN(EchoHandlers)
