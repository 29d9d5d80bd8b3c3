// What a scenario run holds while its steps run: the simulated host, the
// plug-in (when one is loaded), every call it made, and how calls are printed.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "call_log.h"
#include "plugin_host.h"
#include "scenario.h"
#include "simulated_host.h"

namespace hostsim {

enum class Printing { kOff, kOn, kRaw };

class Runner {
 public:
  explicit Runner(const RunOptions& options);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // The loaded plug-in; null with the reason in `why` when there is none.
  PluginHost* Plugin(std::string& why);
  bool Load(const std::string& path, std::string& why);
  void Free();
  // A plug-in still loaded is stopped (_卸载) and unloaded, as a host does.
  void Finish();
  bool freed() const { return freed_; }

  void SetPrinting(Printing printing);
  Printing printing() const;
  // Prints one call as the observer does; `raw` adds its signature, packet and reply as given.
  static void PrintCall(const DecodedCall& call, bool raw);

  SimulatedHost host;
  CallLog log;
  size_t window = 0;        // expectations look at the calls from this one on
  int window_line = 0;      // the line of the forget-calls that set it (0: the start)
  size_t printed = 0;       // the calls step prints from this one on
  unsigned long within_ms = 3000;  // how long expect-call waits for its call
  int expectations = 0;     // met so far

 private:
  mutable std::mutex mutex_;  // printing: the plug-in's threads read it
  Printing printing_ = Printing::kOn;
  std::unique_ptr<PluginHost> plugin_;
  bool freed_ = false;
};

// "#3 发送消息_群聊 account=10001 group=123 text="pong"".
std::string CallText(const DecodedCall& call);

}  // namespace hostsim
