// What a scenario run holds while its steps run: the simulated host, the
// plug-in (when one is loaded), every call it made, and how calls are printed.
#pragma once

#include <atomic>
#include <memory>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "call_log.h"
#include "plugin_host.h"
#include "scenario.h"
#include "simulated_host.h"

namespace hostsim {

enum class Printing { kOff, kOn, kRaw };

// A line the shell wrote to the host log about a fault of the plug-in's: an
// exception its barrier stopped in one of the plug-in's entries
// ("<name>：<entry>未完成（<reason>）"), or a worker that had not left two
// seconds after its stop and was ended by force
// ("<name>：工作线程2秒内未退出，已强制结束", `killed`).
struct BarrierLine {
  int call = 0;          // the 输出日志 call that wrote it
  std::string entry;     // "_推送群聊消息", "工作线程", ...
  std::string reason;
  std::string text;      // the whole line
  size_t step = 0;       // the index of the step under way when it came
  bool expected = false; // an expect-barrier (expect-worker-killed) step took it
  bool killed = false;   // the worker was ended by force; entry 工作线程, no reason
};

// The shell's line for a worker ended by force, after the plug-in's name.
inline constexpr char kWorkerKilledLine[] = "工作线程2秒内未退出，已强制结束";

// The places the shell's barrier names: its twelve exports and the worker.
const std::vector<std::string>& BarrierEntries();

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
  unsigned long step_timeout_ms = 5000;  // how long a step may take beyond its own waits (0: no limit)
  std::atomic<int> expectations{0};      // met so far; the step guard reads it too
  std::atomic<size_t> step{0};           // the index of the step under way
  std::atomic<size_t> calls{0};          // made so far: the log's size, read without its lock
  // The name in the identity Init_Vora returned: the barrier's lines begin with it.
  void SetPluginName(const std::string& name);

  // The barrier lines so far, and a wait for one that `match` takes (it may
  // come from the plug-in's own thread); false when none came in `ms`.
  std::vector<BarrierLine> BarrierLines() const;
  bool TakeBarrierLine(const std::function<bool(const BarrierLine&)>& match, unsigned long ms, BarrierLine& taken);

 private:
  void NoteBarrierLine(const DecodedCall& call);

  mutable std::mutex mutex_;  // printing, the barrier lines and the name: the plug-in's threads use them
  Printing printing_ = Printing::kOn;
  std::vector<BarrierLine> barrier_lines_;
  std::string plugin_name_;
  std::unique_ptr<PluginHost> plugin_;
  bool freed_ = false;
};

// "#3 发送消息_群聊 account=10001 group=123 text="pong"".
std::string CallText(const DecodedCall& call);

}  // namespace hostsim
