// Nerevo.dll as the tests of its lifecycle hold it: a fresh copy in a folder
// of its own (so that its settings file lands there), loaded by a simulated
// host and handshaken; what it wrote to the host's log, and whether its worker
// had to be killed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostsim/plugin_host.h"
#include "hostsim/simulated_host.h"
#include "test_support.h"
#include "win/process_threads.h"

namespace test {

inline constexpr char kLogFunction[] = "输出日志";
inline constexpr char kAccountsFunction[] = "取框架QQ";
// The one line that says the worker was killed.
inline constexpr char kKilledLine[] = "Nerevo：工作线程2秒内未退出，已强制结束";

class LoadedNerevo : public ::testing::Test {
 protected:
  void TearDown() override {
    host_.SetCallObserver(nullptr);
    if (plugin_) plugin_->Free();
  }

  // A fresh copy of the DLL with the settings file `settings`, loaded and
  // handshaken (the one loaded before freed), the host's calls cleared; the
  // process's threads counted before it was loaded.
  hostsim::PluginHost& Load(const std::string& settings = SettingsWithoutDelays()) {
    if (plugin_) plugin_->Free();
    plugin_.reset();
    folder_ = std::make_unique<TempFolder>();
    WriteFileBytes(folder_->File("配置.ini"), settings);
    threads_ = CountOwnThreads();
    plugin_ = std::make_unique<hostsim::PluginHost>(folder_->CopyDll());
    EXPECT_TRUE(plugin_->ok()) << plugin_->error();
    if (plugin_->ok()) {
      plugin_->Init(reinterpret_cast<hostsim::PluginHost::TableCallback>(hostsim::SimulatedHost::TableCallbackAddress()));
    }
    host_.ClearCalls();
    return *plugin_;
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const hostsim::HostCall& call : host_.Calls()) {
      if (call.name == kLogFunction && call.packet.size() >= 8) lines.emplace_back(call.packet.begin() + 8, call.packet.end());
    }
    return lines;
  }
  bool Killed() const {
    for (const std::string& line : LogLines()) {
      if (line == kKilledLine) return true;
    }
    return false;
  }
  int Calls(const std::string& name) const {
    int n = 0;
    for (const hostsim::HostCall& call : host_.Calls()) n += call.name == name;
    return n;
  }

  hostsim::SimulatedHost host_;
  std::unique_ptr<TempFolder> folder_;
  std::unique_ptr<hostsim::PluginHost> plugin_;
  int threads_ = 0;
};

}  // namespace test
