// A connection to a stand-in host: every HostApi call goes to it with its
// catalogue line, its packet and the buffers its memref items point at, and
// its reply is read as the host's would be. Runs natively too.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "bridge/host_api.h"
#include "bridge/host_api_connection.h"
#include "bridge/host_catalogue.h"
#include "bridge/host_connection.h"

namespace {

struct Seen {
  int slot = 0;
  ByteBuffer packet;
  std::vector<ByteBuffer> referenced;
};

class Recorder : public HostEndpoint {
 public:
  GbkText reply;
  std::vector<Seen> seen;
  GbkText Call(const HostRequest& request) override {
    Seen s{request.function.slot, ByteBuffer(request.packet, request.packet + request.size), {}};
    for (int i = 0; i < request.referenced_count; ++i) s.referenced.push_back(*request.referenced[i]);
    seen.push_back(s);
    return reply;
  }
};

TEST(HostEndpoint, GetsEveryCallWithItsPacketAndReferencedBytes) {
  auto recorder = std::make_shared<Recorder>();
  HostApi api;
  HostApiConnection::Connect(api, MakeHostConnection(recorder));
  recorder->reply = "01";
  EXPECT_TRUE(api.BringOnline(999));
  const ByteBuffer voice = {1, 2, 3};
  recorder->reply = "01 41 42";
  EXPECT_EQ(api.UploadGroupVoice(7, 8, voice, 5), "AB");
  recorder->reply = "raw";
  EXPECT_EQ(api.GetLevelAcceleration(999), "raw");  // by address at the host; the same packet here

  ASSERT_EQ(recorder->seen.size(), 3u);
  EXPECT_EQ(recorder->seen[0].slot, 79);
  EXPECT_EQ(recorder->seen[0].packet, (ByteBuffer{0, 0, 0, 0, 0, 0, 0x03, 0xE7}));
  EXPECT_TRUE(recorder->seen[0].referenced.empty());
  EXPECT_EQ(recorder->seen[1].slot, 87);
  ASSERT_EQ(recorder->seen[1].referenced.size(), 1u);
  EXPECT_EQ(recorder->seen[1].referenced[0], voice);
  EXPECT_EQ(recorder->seen[1].packet.size(), 8u + 8u + 8u + 4u + 1u);  // account, group, memref, kind, flag
  EXPECT_EQ(recorder->seen[2].slot, 103);
  EXPECT_EQ(recorder->seen[2].packet.size(), 8u);
}

TEST(HostEndpoint, AnEmptyReplyGivesTheEmptyResults) {
  auto recorder = std::make_shared<Recorder>();
  HostApi api;
  HostApiConnection::Connect(api, MakeHostConnection(recorder));
  std::vector<FriendEntry> friends = {{1, "x"}};
  EXPECT_FALSE(api.CanLoginAgain(1));
  EXPECT_EQ(api.GetFrameworkAccounts(), "");
  EXPECT_EQ(api.GetFriendList(1, friends), 0);
  EXPECT_TRUE(friends.empty());
  EXPECT_EQ(recorder->seen.size(), 3u);
}

}  // namespace
