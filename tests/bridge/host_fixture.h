// A HostApi connected to the simulated host, in-process: its connection is
// the simulated host's table with the plug-in's signature, handed in here
// (no process-wide state), so every method reaches a host function of this
// process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/hex_text.h"
#include "bridge/host_api.h"
#include "bridge/host_api_connection.h"
#include "bridge/host_connection.h"
#include "hostsim/simulated_host.h"

namespace test {

inline constexpr char kSignature[] = "9a919815c45a4491658d68325edff595";

class HostBridge : public ::testing::Test {
 protected:
  void SetUp() override { Connect(); }
  // Connects api_ afresh to the host's table as it is now (to none when the
  // table refuses its text).
  void Connect() { HostApiConnection::Connect(api_, MakeHostConnection(HexTextToBytes(host_.TableText()), kSignature)); }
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
