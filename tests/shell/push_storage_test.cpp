// The storage pushes are decoded into, kept from push to push: pushes from
// several threads at once, and pushes made again from inside a handler, each
// see their own record whole; what is kept stays bounded, a huge push leaves
// nothing behind, and the unload's release frees it all.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "bridge/hex_text.h"
#include "bridge/packet_writer.h"
#include "shell/plugin_shell.h"
#include "shell/plugin_state.h"
#include "shell/push_storage.h"
#include "win/unique_handle.h"

namespace {

// A group message whose record can check itself: long1 is its number, long2
// the length of text1, which is the number's digits over and over.
std::string Text(int64_t number, size_t length) {
  const std::string digits = std::to_string(number) + ",";
  std::string text;
  while (text.size() < length) text += digits;
  text.resize(length);
  return text;
}
GbkText Message(int64_t number, size_t length) {
  PacketWriter w;
  w.Reset();
  w.WriteI64(number);
  w.WriteU16(1);
  for (int i = 0; i < 3; ++i) w.WriteI32(i);
  w.WriteI64(static_cast<int64_t>(length));
  w.WriteI64(number + 1);
  w.WriteText32(Text(number, length));
  w.WriteI64(number + 2);
  w.WriteText32(Text(number + 3, length / 2));
  return BytesToHexText(w.GetPacket());
}
bool Whole(const GroupMessageEvent& e) {
  const auto length = static_cast<size_t>(e.long2);
  return e.long3 == e.long1 + 1 && e.long4 == e.long1 + 2 && e.text1 == Text(e.long1, length) &&
         e.text2 == Text(e.long1 + 3, length / 2);
}

class Checker : public PluginHandlers {
 public:
  std::atomic<int> seen{0};
  std::atomic<int> broken{0};
  int nesting = 0;  // pushes made again from inside the handler, on one thread
  bool wants_channel = false;

  void OnGroupMessage(HostApi&, const GroupMessageEvent& e) override {
    ++seen;
    if (!Whole(e)) ++broken;
    if (nesting > 0) {
      // As the host would from inside a host call the handler made.
      --nesting;
      const GbkText inner = Message(e.long1 * 10, static_cast<size_t>(e.long2) + 700);
      ShellPush(Handlers, PushKind::kGroupMessage, inner.c_str());
      ShellPush(Handlers, PushKind::kChannelMessage, inner.c_str());
      ++nesting;
    }
    // The record is still this push's, after the pushes inside it and
    // whatever the other threads did meanwhile.
    if (!Whole(e)) ++broken;
  }
  bool WantsChannelMessages() const override { return wants_channel; }
  void OnChannelMessage(HostApi&, const ByteBuffer& bytes) override {
    if (bytes.size() < 38) ++broken;
  }

  static PluginHandlers& Handlers();
};

Checker* g_checker = nullptr;
PluginHandlers& Checker::Handlers() { return *g_checker; }

class PushStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartUp();
    g_checker = &checker_;
  }
  void TearDown() override { g_checker = nullptr; }
  Checker checker_;
};

TEST_F(PushStorageTest, PushesInsideAHandlerEachSeeTheirOwnRecord) {
  checker_.nesting = 5;
  for (size_t length : {0u, 10u, 600u, 5000u, 20u}) {
    const GbkText outer = Message(7, length);
    checker_.wants_channel = length % 20 == 0;
    ShellPush(Checker::Handlers, PushKind::kGroupMessage, outer.c_str());
  }
  EXPECT_EQ(checker_.seen, 5 * 6);
  EXPECT_EQ(checker_.broken, 0);
  EXPECT_LE(KeptPushScratches(), kKeptScratches);
}

DWORD WINAPI PushMany(void* param) {
  const int thread = *static_cast<const int*>(param);
  for (int i = 0; i < 400; ++i) {
    // Sizes that grow and shrink, so blocks are taken, outgrown and reused.
    const size_t length = static_cast<size_t>((i * 7919 + thread * 104729) % 6000);
    const GbkText text = Message(thread * 1000000 + i, length);
    ShellPush(Checker::Handlers, PushKind::kGroupMessage, text.c_str());
    ShellPush(Checker::Handlers, PushKind::kChannelMessage, text.c_str());
  }
  return 0;
}

TEST_F(PushStorageTest, PushesFromEightThreadsAtOnceEachSeeTheirOwnRecord) {
  int numbers[8];
  UniqueThread threads[8];
  for (int t = 0; t < 8; ++t) {
    numbers[t] = t + 1;
    threads[t].Reset(CreateThread(nullptr, 0, PushMany, &numbers[t], 0, nullptr));
    ASSERT_TRUE(threads[t]);
  }
  for (UniqueThread& thread : threads) EXPECT_EQ(WaitForSingleObject(thread.Get(), 120000), WAIT_OBJECT_0);
  EXPECT_EQ(checker_.seen, 8 * 400);
  EXPECT_EQ(checker_.broken, 0);
  EXPECT_LE(KeptPushScratches(), kKeptScratches);
  EXPECT_LE(KeptPushBytes(), kKeptScratches * kKeptBytes);
}

TEST_F(PushStorageTest, KeptStorageIsBoundedAndGoesAtRelease) {
  const GbkText small = Message(3, 100);
  ShellPush(Checker::Handlers, PushKind::kGroupMessage, small.c_str());
  EXPECT_GE(KeptPushScratches(), 1u);
  const size_t before = KeptPushBytes();
  // More than one scratch may keep: its blocks go as it comes back.
  const GbkText huge = Message(4, kKeptBytes);
  ShellPush(Checker::Handlers, PushKind::kGroupMessage, huge.c_str());
  ShellPush(Checker::Handlers, PushKind::kChannelMessage, huge.c_str());
  EXPECT_LE(KeptPushBytes(), before);
  EXPECT_EQ(checker_.broken, 0);

  ReleasePushStorage();
  EXPECT_EQ(KeptPushScratches(), 0u);
  EXPECT_EQ(KeptPushBytes(), 0u);
  // And pushes go on, on fresh storage.
  ShellPush(Checker::Handlers, PushKind::kGroupMessage, small.c_str());
  EXPECT_EQ(checker_.seen, 3);
  EXPECT_EQ(checker_.broken, 0);
}

}  // namespace
