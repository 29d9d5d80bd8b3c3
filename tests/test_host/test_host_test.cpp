#include <gtest/gtest.h>

#include "test_host/test_host.h"

namespace {

class Echo : public PluginHandlers {
 public:
  void OnGroupMessage(HostApi& host, const GroupMessageEvent& m) override {
    if (m.text1 == "ping") host.SendGroupMessage(m.long1, m.long2, "pong");
  }
};

TEST(TestHost, RecordsCalls) {
  TestHost host;
  Echo echo;
  host.PushGroupMessage(echo, {{"account", 10001}, {"group", 123}, {"from", 456}, {"text", "ping"}});
  const auto calls = host.Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Number("group"), 123);
  EXPECT_EQ(calls[0].Text("text"), "pong");
}

}  // namespace
