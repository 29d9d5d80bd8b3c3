// The plug-in's host bridge connected to the simulated host, in-process: the
// identity handshake has run against the simulated host's table, so every
// HostApi method reaches a host function of this process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/hex_text.h"
#include "bridge/host_api.h"
#include "hostsim/simulated_host.h"
#include "plugin/identity.h"
#include "plugin/plugin_state.h"

namespace test {

inline constexpr char kSignature[] = "9a919815c45a4491658d68325edff595";

class HostBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    StartUp();
    Connect();
  }
  // Runs the handshake again, so that the plug-in sees the host's table now.
  void Connect() {
    BuildIdentity(hostsim::SimulatedHost::TableCallbackAddress());
    host_.ClearCalls();
  }
  void Reply(const std::string& name, const std::string& text) {
    host_.SetReply(name, hostsim::ScriptedReply::Text(text));
  }
  // The calls made since the last look, which forgets them.
  std::vector<hostsim::HostCall> TakeCalls() {
    std::vector<hostsim::HostCall> calls = host_.Calls();
    host_.ClearCalls();
    return calls;
  }
  // The packet of the one call made since the last look, as hex text.
  std::string OnlyPacket(const std::string& name) {
    const std::vector<hostsim::HostCall> calls = TakeCalls();
    if (calls.size() != 1) {
      ADD_FAILURE() << calls.size() << " calls";
      return "?";
    }
    EXPECT_EQ(calls[0].name, name);
    EXPECT_EQ(calls[0].signature, kSignature);
    return BytesToHexText(calls[0].packet);
  }

  hostsim::SimulatedHost host_;
  HostApi api_;
};

}  // namespace test
