// Echo: a small plug-in on the Nerevo kit. It answers "ping" in a group with
// "pong" in the same group, and a friend's message with its text reversed,
// character by character (a Chinese character is two GBK bytes and stays
// whole). It logs one line when it is enabled.
//
// The records name what it reads by meaning: account() the robot account the
// message came to, group() the group, from() the sender, text() the message
// (the simulator's push steps call the fields so too).
#include <vector>

#include "bridge/host_text.h"
#include "shell/plugin_handlers.h"

namespace {

// The characters of `text` in reverse order. A byte that begins no whole
// character (a stray lead byte) counts as a character of its own.
HostText ReverseCharacters(const HostText& text) {
  HostText out;
  const std::vector<HostText> characters = text.Characters();
  for (auto c = characters.rbegin(); c != characters.rend(); ++c) out += *c;
  return out;
}

class EchoHandlers : public PluginHandlers {
 public:
  void OnEnable(HostApi& host) override { host.OutputLog("Echo 已启用：群里发 ping 回 pong，好友消息倒序回复"); }

  void OnGroupMessage(HostApi& host, const GroupMessageEvent& message) override {
    if (message.text() == "ping") host.SendGroupMessage(message.account(), message.group(), "pong");
  }

  void OnFriendMessage(HostApi& host, const FriendMessageEvent& message) override {
    if (message.text().empty()) return;  // nothing to send back
    host.SendFriendMessage(message.account(), message.from(), ReverseCharacters(message.text()));
  }
};

}  // namespace

NEREVO_PLUGIN(EchoHandlers)
