// A push whose text is larger than the plug-in can hold: a host text of about
// 1.5 GB, pushed through Nerevo.dll's exports by this program playing the
// host, and through the shell in-process to handlers that record what they
// get. This program alone is linked large-address-aware, so a 32-bit process
// has room for such a text at all. Each huge push either completes or is
// dropped with one host-log line; the host lives on and the next small push
// is decoded as ever.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostsim/plugin_host.h"
#include "hostsim/simulated_host.h"
#include "shell/plugin_shell.h"
#include "shell/plugin_state.h"
#include "sample_packets.h"
#include "test_support.h"

namespace {

const char kLog[] = "输出日志";

// "00 00 ... 00" and its NUL: 512 Mi bytes as hex text, 1.5 GiB in all.
constexpr size_t kHugeBytes = size_t{512} << 20;
constexpr size_t kHugeSize = kHugeBytes * 3;

// The huge text, committed once for the whole program; null when the
// address space has no stretch that large.
class HugeText {
 public:
  HugeText() {
    text_ = static_cast<char*>(VirtualAlloc(nullptr, kHugeSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!text_) return;
    // Filled by doubling what is already written: a few large copies.
    std::memcpy(text_, "00 ", 3);
    for (size_t done = 3; done < kHugeSize;) {
      const size_t n = done < kHugeSize - done ? done : kHugeSize - done;
      std::memcpy(text_ + done, text_, n);
      done += n;
    }
    text_[kHugeSize - 1] = '\0';
  }
  ~HugeText() {
    if (text_) VirtualFree(text_, 0, MEM_RELEASE);
  }
  const char* get() const { return text_; }

 private:
  char* text_ = nullptr;
};

const char* Huge() {
  static HugeText text;
  return text.get();
}

// The largest free stretch of the address space, for the skip's message.
size_t LargestFree() {
  size_t largest = 0;
  MEMORY_BASIC_INFORMATION info;
  for (const char* at = nullptr; VirtualQuery(at, &info, sizeof info) == sizeof info;) {
    if (info.State == MEM_FREE && info.RegionSize > largest) largest = info.RegionSize;
    const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    if (next <= at) break;
    at = next;
  }
  return largest;
}

#define REQUIRE_HUGE_TEXT()                                                                              \
  if (!Huge())                                                                                           \
  GTEST_SKIP() << "no 1.5 GiB block for the host's text (largest free stretch " << (LargestFree() >> 20) \
               << " MiB)"

using test::GroupMessageHex;

// The host log lines since the last call.
std::vector<std::string> TakeLogLines(hostsim::SimulatedHost& host) {
  std::vector<std::string> lines;
  for (const hostsim::HostCall& call : host.Calls()) {
    if (call.name == kLog && call.packet.size() >= 8) lines.emplace_back(call.packet.begin() + 8, call.packet.end());
  }
  host.ClearCalls();
  return lines;
}

// A huge push gives no line when it completed, else exactly the barrier's
// line for its entry with the reason "内存不足".
void ExpectCompletedOrDropped(const std::vector<std::string>& lines, const std::string& name, const char* entry,
                              const char* label) {
  if (lines.empty()) {
    printf("  %s: completed\n", label);
    return;
  }
  EXPECT_EQ(lines, std::vector<std::string>{name + "：" + entry + "未完成（内存不足）"});
  printf("  %s: dropped, logged\n", label);
}

TEST(HugePush, NerevoDllDropsOrCompletesItAndTheNextPushWorks) {
  REQUIRE_HUGE_TEXT();
  hostsim::SimulatedHost host;
  test::TempFolder folder;
  hostsim::PluginHost plugin(folder.CopyDll());
  ASSERT_TRUE(plugin.ok()) << plugin.error();
  plugin.Init(reinterpret_cast<hostsim::PluginHost::TableCallback>(hostsim::SimulatedHost::TableCallbackAddress()));
  host.ClearCalls();

  // Nerevo reads no channel message: its text is copied and released.
  ASSERT_TRUE(plugin.Push("频道消息", Huge()));
  ExpectCompletedOrDropped(TakeLogLines(host), "Nerevo", "_推送频道消息", "Nerevo.dll, 1.5 GiB channel push");
  ASSERT_TRUE(plugin.Push("群聊消息", Huge()));
  ExpectCompletedOrDropped(TakeLogLines(host), "Nerevo", "_推送群聊消息", "Nerevo.dll, 1.5 GiB group push");

  // Small pushes after it: decoded without a word (Nerevo acts on no event),
  // while one the decoder cannot hold still gets the barrier's line, so the
  // barrier is still there to report.
  const std::string ping = GroupMessageHex("ping");
  ASSERT_TRUE(plugin.Push("群聊消息", ping.c_str()));
  ASSERT_TRUE(plugin.Push("频道消息", "01 02 03"));
  EXPECT_EQ(TakeLogLines(host), std::vector<std::string>{});
  ASSERT_TRUE(plugin.Push("频道消息", Huge()));
  ExpectCompletedOrDropped(TakeLogLines(host), "Nerevo", "_推送频道消息", "Nerevo.dll, the same again");
  plugin.Unload();
}

// Through the shell in-process, to handlers that note what they get.
class Recorder : public PluginHandlers {
 public:
  std::vector<std::string> seen;
  void OnGroupMessage(HostApi&, const GroupMessageEvent& e) override {
    seen.push_back("group message " + std::to_string(e.long1) + " " + e.text1);
  }
  bool WantsChannelMessages() const override { return true; }
  void OnChannelMessage(HostApi&, const ByteBuffer& b) override { seen.push_back("channel " + std::to_string(b.size())); }
};

Recorder* g_recorder = nullptr;
PluginHandlers& Handlers() { return *g_recorder; }

TEST(HugePush, ShellDeliversOrDropsItAndDecodesTheNextPush) {
  REQUIRE_HUGE_TEXT();
  hostsim::SimulatedHost host;
  Recorder recorder;
  g_recorder = &recorder;
  StartUp();
  const PluginIdentity identity = {"Probe", "Tester", "2.0", "test handlers"};
  ASSERT_NE(ShellInit(identity, hostsim::SimulatedHost::TableCallbackAddress())[0], '\0');
  host.ClearCalls();

  // Decoded whole, 512 MiB, or dropped: never half a record.
  const std::string ping = GroupMessageHex("ping");
  const struct {
    PushKind kind;
    const char* entry;
    const char* seen;  // what the handlers see when the huge push completes
    const char* label;
  } pushes[] = {
      {PushKind::kGroupMessage, "_推送群聊消息", "group message 0 ", "shell, 1.5 GiB group push"},
      {PushKind::kChannelMessage, "_推送频道消息", "channel 536870912", "shell, 1.5 GiB channel push"},
  };
  for (const auto& push : pushes) {
    ShellPush(Handlers, push.kind, Huge());
    const std::vector<std::string> lines = TakeLogLines(host);
    ExpectCompletedOrDropped(lines, "Probe", push.entry, push.label);
    EXPECT_EQ(recorder.seen, lines.empty() ? std::vector<std::string>{push.seen} : std::vector<std::string>{});
    recorder.seen.clear();

    ShellPush(Handlers, PushKind::kGroupMessage, ping.c_str());
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"group message 10001 ping"});
    EXPECT_EQ(TakeLogLines(host), std::vector<std::string>{});
    recorder.seen.clear();
  }
  g_recorder = nullptr;
}

// The storage a huge push took goes when it is done, decoded or dropped: the
// process falls back to what it held before it, the storage of the small
// pushes before it kept.
TEST(HugePush, MemoryFallsBackToWhatItWasBefore) {
  REQUIRE_HUGE_TEXT();
  hostsim::SimulatedHost host;
  Recorder recorder;
  g_recorder = &recorder;
  StartUp();
  const PluginIdentity identity = {"Probe", "Tester", "2.0", "test handlers"};
  ASSERT_NE(ShellInit(identity, hostsim::SimulatedHost::TableCallbackAddress())[0], '\0');
  const std::string ping = GroupMessageHex("ping");
  for (PushKind kind : {PushKind::kGroupMessage, PushKind::kChannelMessage}) {
    ShellPush(Handlers, PushKind::kGroupMessage, ping.c_str());
    ShellPush(Handlers, PushKind::kChannelMessage, ping.c_str());
    recorder.seen.clear();
    const uint64_t before = test::CommittedPrivateBytes();
    ShellPush(Handlers, kind, Huge());
    const uint64_t after = test::CommittedPrivateBytes();
    EXPECT_LE(after, before + 1024 * 1024) << "before " << before << ", after " << after;
  }
  TakeLogLines(host);
  g_recorder = nullptr;
}

}  // namespace
