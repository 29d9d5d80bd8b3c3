#include "runner.h"

#include <windows.h>

#include "bridge/hex_text.h"
#include "console.h"
#include "events/event_pushes.h"
#include "typed_reply.h"

namespace hostsim {

const std::vector<std::string>& BarrierEntries() {
  // Built on the first call; initialising a local static is thread-safe, which matters because the
  // observer gets here from the plug-in's threads.
  static const std::vector<std::string> entries = [] {
    std::vector<std::string> list = {"Init_Vora", "_菜单", "_禁用", "_启用"};
    for (const EventPush& push : kEventPushes) list.emplace_back(push.entry);
    list.emplace_back("_卸载");
    list.emplace_back("工作线程");
    return list;
  }();
  return entries;
}

std::string CallText(const DecodedCall& call) {
  const std::string arguments = RenderArguments(call);
  std::string text = "#";
  text += std::to_string(call.number) + " " + call.call.name;
  if (!arguments.empty()) text += " " + arguments;
  return text;
}

Runner::Runner(const RunOptions& options) {
  printing_ = options.raw ? Printing::kRaw : Printing::kOn;
  host.SetTableObserver([](int functions) {
    Line("[%6lu ms] host: the plug-in asks for the function table (%d functions)", Elapsed(), functions);
  });
  // Runs on the plug-in's thread while its call is under way, so that what a
  // memref points at is still there to be read.
  host.SetCallObserver([this](const HostCall& call) {
    DecodedCall decoded = DecodeCall(call);
    // The log assigns the number, so it is copied into `decoded` before the barrier check and the
    // printing use it.
    decoded.number = log.Add(decoded);
    ++calls;
    NoteBarrierLine(decoded);
    const Printing p = printing();
    if (p != Printing::kOff) PrintCall(decoded, p == Printing::kRaw);
  });
}

Runner::~Runner() {
  // Finish comes first so that calls made during unloading are still logged. The observers go
  // next, because the call observer holds `this`.
  Finish();
  host.SetCallObserver(nullptr);
  host.SetTableObserver(nullptr);
}

void Runner::Finish() {
  if (plugin_) {
    // As the host does before it lets a plug-in go: stop it first.
    Line("[%6lu ms] host: the scenario ends with the plug-in loaded: _卸载, then unloading it", Elapsed());
    plugin_->Unload();
    // Destroying the PluginHost is what frees the library. A second Finish finds no plug-in and
    // does nothing.
    plugin_.reset();
  }
}

PluginHost* Runner::Plugin(std::string& why) {
  if (!plugin_) {
    why = freed_ ? "no plug-in is loaded (free unloaded it)"
                 : "no plug-in is loaded (name one on the command line or load one with a load step)";
  }
  return plugin_.get();
}

bool Runner::Load(const std::string& path, std::string& why) {
  if (plugin_) {
    why = "a plug-in is loaded already (free it first)";
    return false;
  }
  auto plugin = std::make_unique<PluginHost>(path);
  if (!plugin->ok()) {
    why = plugin->error();
    return false;
  }
  plugin_ = std::move(plugin);
  freed_ = false;
  Line("[%6lu ms] loaded %s", Elapsed(), plugin_->loaded_path().c_str());
  return true;
}

// Unlike Finish, this does not call _卸载 first.
void Runner::Free() {
  plugin_.reset();
  freed_ = true;
}

void Runner::NoteBarrierLine(const DecodedCall& call) {
  if (call.call.name != "输出日志") return;
  const Argument* text = nullptr;
  for (const Argument& a : call.arguments) {
    if (a.name == "text") text = &a;
  }
  if (!text) return;
  const std::string& line = text->value.text;
  const std::string colon = "：", open = "未完成（", close = "）";
  size_t name_end = std::string::npos;
  {
    // The line begins with the plug-in's name (as its identity gives it, when
    // it gave one: a name may hold the colon too).
    std::lock_guard lock(mutex_);
    if (plugin_name_.empty()) {
      name_end = line.find(colon);
    } else if (line.compare(0, plugin_name_.size(), plugin_name_) == 0 &&
               line.compare(plugin_name_.size(), colon.size(), colon) == 0) {
      name_end = plugin_name_.size();
    }
  }
  if (name_end == std::string::npos) return;
  const size_t entry_at = name_end + colon.size();
  if (line.compare(entry_at, std::string::npos, kWorkerKilledLine) == 0) {
    BarrierLine killed;
    killed.call = call.number;
    killed.entry = "工作线程";
    killed.text = line;
    killed.step = step.load();
    killed.killed = true;
    std::lock_guard lock(mutex_);
    barrier_lines_.push_back(killed);
    return;
  }
  const size_t open_at = line.find(open, entry_at);
  if (open_at == std::string::npos || line.size() < open_at + open.size() + close.size() ||
      line.compare(line.size() - close.size(), close.size(), close) != 0) {
    return;
  }
  BarrierLine barrier;
  barrier.entry = line.substr(entry_at, open_at - entry_at);
  bool known = false;
  for (const std::string& entry : BarrierEntries()) known = known || barrier.entry == entry;
  if (!known) return;  // a line of the plug-in's own that looks alike
  barrier.call = call.number;
  barrier.reason = line.substr(open_at + open.size(), line.size() - close.size() - open_at - open.size());
  barrier.text = line;
  barrier.step = step.load();
  std::lock_guard lock(mutex_);
  barrier_lines_.push_back(barrier);
}

void Runner::SetPluginName(const std::string& name) {
  std::lock_guard lock(mutex_);
  plugin_name_ = name;
}

std::vector<BarrierLine> Runner::BarrierLines() const {
  // Returns a copy, so the caller can walk it while the observer adds lines.
  std::lock_guard lock(mutex_);
  return barrier_lines_;
}

// Takes the oldest matching line and marks it expected, so no later wait gets it again. `match`
// runs with mutex_ held and must not call methods that lock it. The list is searched before the
// clock is checked, so even 0 ms gets one look.
bool Runner::TakeBarrierLine(const std::function<bool(const BarrierLine&)>& match, unsigned long ms,
                             BarrierLine& taken) {
  const DWORD start = GetTickCount();
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      for (BarrierLine& line : barrier_lines_) {
        if (!line.expected && match(line)) {
          line.expected = true;
          taken = line;
          return true;
        }
      }
    }
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (GetTickCount() - start >= ms) return false;
    // The lock is released by now, which lets the observer add the awaited line.
    Sleep(5);
  }
}

void Runner::SetPrinting(Printing printing) {
  std::lock_guard lock(mutex_);
  printing_ = printing;
}

Printing Runner::printing() const {
  std::lock_guard lock(mutex_);
  return printing_;
}

void Runner::PrintCall(const DecodedCall& d, bool raw) {
  const HostCall& call = d.call;
  Line("[%6lu ms] call %s -> %s", Elapsed(), CallText(d).c_str(), RenderReply(d.function, call.reply).c_str());
  if (!raw) return;
  std::string packet = call.packet.empty() ? "(empty)" : BytesToHexText(call.packet);
  if (call.by_address) packet = "by address, " + std::to_string(call.packet_length) + " bytes: " + packet;
  // A null reply and an empty one print differently, since they are different answers to the
  // plug-in.
  const std::string reply = call.reply.null ? "<null>" : call.reply.text.empty() ? "(empty)" : call.reply.text;
  Line("           %s, signature %s, packet %s, reply %s", ConventionName(call.convention), call.signature.c_str(),
       packet.c_str(), reply.c_str());
}

}  // namespace hostsim
