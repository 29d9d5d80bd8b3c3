// The seven event pushes as the host makes them: through the GBK-named
// exports of a loaded Nerevo.dll, with hostile texts, many at once, and
// without growing the process.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bridge/hex_text.h"
#include "bridge/packet_writer.h"
#include "events/event_pushes.h"
#include "test_support.h"
#include "win/unique_handle.h"

namespace {

using PushFunction = void(__stdcall*)(const char*);

class EventPushes : public ::testing::Test {
 protected:
  void SetUp() override {
    module_.Reset(LoadLibraryA(folder_.CopyDll().c_str()));
    ASSERT_TRUE(module_);
    for (const EventPush& entry : kEventPushes) {
      auto push = reinterpret_cast<PushFunction>(reinterpret_cast<void*>(GetProcAddress(module_.Get(), entry.entry)));
      ASSERT_NE(push, nullptr) << entry.entry;
      pushes_.push_back(push);
    }
  }
  void TearDown() override { module_.Reset(); }

  void PushEverywhere(const char* text) const {
    for (PushFunction push : pushes_) push(text);
  }
  void PushEverywhere(const std::vector<GbkText>& texts) const {
    for (const GbkText& text : texts) PushEverywhere(text.c_str());
  }

  test::TempFolder folder_;
  UniqueModule module_;
  std::vector<PushFunction> pushes_;
};

GbkText Hex(const ByteBuffer& bytes) { return BytesToHexText(bytes); }

// Packets a careless or hostile host might push: each of them is handed to
// every one of the seven exports.
std::vector<GbkText> HostileTexts() {
  std::vector<GbkText> texts = {
      "", " ", "ABC", "0", "ZZ ZZ", "GG", "\xA1\xA1", "\xA1", "\x81", "\r\n", "00 0", "-1",
      "00 00 00 00 00 00 00 01 0B B8",  // truncated after a code
  };
  const ByteBuffer kCounts[] = {{0xFF, 0xFF, 0xFF, 0xFF}, {0x7F, 0xFF, 0xFF, 0xFF}, {0x80, 0, 0, 0}, {0, 0, 0, 9}};
  for (const ByteBuffer& count : kCounts) {
    // A count in every position of every layout: after 0 to 80 bytes of a
    // prefix, and with a few or no bytes after it.
    for (size_t prefix = 0; prefix <= 80; prefix += 2) {
      ByteBuffer packet(prefix, 0x11);
      packet.insert(packet.end(), count.begin(), count.end());
      texts.push_back(Hex(packet));
      packet.push_back(0x41);
      packet.push_back(0x42);
      texts.push_back(Hex(packet));
    }
  }
  // Every truncation of a full group message.
  PacketWriter w;
  w.Reset();
  w.WriteI64(1);
  w.WriteU16(3000);
  for (int i = 0; i < 3; ++i) w.WriteI32(i);
  w.WriteI64(2);
  w.WriteI64(3);
  w.WriteText32("text1");
  w.WriteI64(4);
  w.WriteText32("text2");
  w.WriteI32(5);
  w.WriteText32("text3");
  w.WriteI32(6);
  w.WriteText32("text4");
  const ByteBuffer full = w.GetPacket();
  for (size_t n = 0; n <= full.size(); ++n) {
    const GbkText hex = Hex(ByteBuffer(full.begin(), full.begin() + n));
    texts.push_back(hex);
    if (!hex.empty()) texts.push_back(hex.substr(0, hex.size() - 1));  // odd length
  }
  return texts;
}

// Random pushes from a fixed seed: canonical hex of random bytes leaning
// towards the values that matter to counts, and random characters.
std::vector<GbkText> RandomTexts(uint32_t seed, int count) {
  std::mt19937 rng(seed);
  const uint8_t kLikely[] = {0x00, 0x01, 0x05, 0x7F, 0x80, 0xFF};
  const char kCharacters[] = "0123456789ABCDEFabcdefXZ \r\n\t\xA1";
  std::vector<GbkText> texts;
  for (int i = 0; i < count; ++i) {
    if (rng() % 4 == 0) {
      GbkText text(rng() % 60, ' ');
      for (char& c : text) c = kCharacters[rng() % (sizeof kCharacters - 1)];
      texts.push_back(text);
    } else {
      ByteBuffer bytes(rng() % 120);
      for (auto& b : bytes) b = rng() % 3 ? kLikely[rng() % sizeof kLikely] : static_cast<uint8_t>(rng());
      texts.push_back(Hex(bytes));
    }
  }
  return texts;
}

TEST_F(EventPushes, SurviveNullEmptyAndMalformedTexts) {
  PushEverywhere(nullptr);
  PushEverywhere(HostileTexts());
}

TEST_F(EventPushes, SurviveThousandsOfRandomPushes) { PushEverywhere(RandomTexts(7, 4000)); }

struct ThreadWork {
  const std::vector<PushFunction>* pushes;
  const std::vector<GbkText>* texts;
};

DWORD WINAPI PushAll(void* param) {
  const auto* work = static_cast<const ThreadWork*>(param);
  for (int round = 0; round < 3; ++round) {
    for (const GbkText& text : *work->texts) {
      for (PushFunction push : *work->pushes) push(text.c_str());
    }
  }
  return 0;
}

TEST_F(EventPushes, SurvivePushesFromFourThreadsAtOnce) {
  std::vector<std::vector<GbkText>> texts;
  for (uint32_t t = 0; t < 4; ++t) texts.push_back(RandomTexts(100 + t, 1000));
  std::vector<ThreadWork> work;
  for (const auto& set : texts) work.push_back({&pushes_, &set});
  UniqueThread owners[4];
  HANDLE threads[4];
  for (int t = 0; t < 4; ++t) {
    owners[t].Reset(CreateThread(nullptr, 0, PushAll, &work[t], 0, nullptr));
    ASSERT_TRUE(owners[t]);
    threads[t] = owners[t].Get();
  }
  EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, 120000), WAIT_OBJECT_0);
  for (HANDLE h : threads) {
    DWORD code = 1;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, 0u);
  }
}

TEST_F(EventPushes, KeepNothingAfterTheyReturn) {
  std::vector<GbkText> texts = RandomTexts(99, 5000);
  const std::vector<GbkText> hostile = HostileTexts();
  texts.insert(texts.end(), hostile.begin(), hostile.end());
  PushEverywhere(texts);  // warm-up: heaps reach their working size
  PushEverywhere(texts);
  const uint64_t before = test::CommittedPrivateBytes();
  PushEverywhere(texts);
  const uint64_t after = test::CommittedPrivateBytes();
  // A record or packet copy kept per push would add well over a megabyte.
  EXPECT_LE(after, before + 64 * 1024) << "before " << before << ", after " << after;
}

// What the pushes keep from one to the next is Nerevo.dll's until unload:
// then it is given back.
DWORD WINAPI PushLargeTexts(void* push) {
  // 1.5 MB of text: blocks the heap takes from the system on their own.
  static const GbkText large = BytesToHexText(ByteBuffer(512 * 1024, 0x20));
  for (int i = 0; i < 20; ++i) reinterpret_cast<PushFunction>(push)(large.c_str());
  return 0;
}

TEST(EventPushStorage, IsKeptWhileLoadedAndGivenBackAtUnload) {
  test::TempFolder folder;
  const std::string dll = folder.CopyDll();
  auto push_from_threads = [](HMODULE module) {
    auto* push = reinterpret_cast<void*>(GetProcAddress(module, kEventPushes[3].entry));  // the channel push
    UniqueThread threads[3];
    for (UniqueThread& thread : threads) thread.Reset(CreateThread(nullptr, 0, PushLargeTexts, push, 0, nullptr));
    for (UniqueThread& thread : threads) EXPECT_EQ(WaitForSingleObject(thread.Get(), 60000), WAIT_OBJECT_0);
  };
  // A first round: what loading and the runtime keep for good.
  {
    const UniqueModule module(LoadLibraryA(dll.c_str()));
    ASSERT_TRUE(module);
    push_from_threads(module.Get());
  }
  const uint64_t before = test::CommittedPrivateBytes();
  uint64_t loaded = 0;
  {
    const UniqueModule module(LoadLibraryA(dll.c_str()));
    ASSERT_TRUE(module);
    push_from_threads(module.Get());
    loaded = test::CommittedPrivateBytes();
  }
  const uint64_t after = test::CommittedPrivateBytes();
  // At least one 1.5 MB block kept while loaded; none of them after.
  EXPECT_GE(loaded, before + 1024 * 1024) << "before " << before << ", loaded " << loaded;
  EXPECT_LE(after, before + 256 * 1024) << "before " << before << ", after " << after;
}

}  // namespace
