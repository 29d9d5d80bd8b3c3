#include "runner.h"

#include "bridge/hex_text.h"
#include "console.h"
#include "typed_reply.h"

namespace hostsim {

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
    decoded.number = log.Add(decoded);
    const Printing p = printing();
    if (p != Printing::kOff) PrintCall(decoded, p == Printing::kRaw);
  });
}

Runner::~Runner() {
  Finish();
  host.SetCallObserver(nullptr);
  host.SetTableObserver(nullptr);
}

void Runner::Finish() {
  if (plugin_) {
    // As the host does before it lets a plug-in go: stop it first.
    Line("[%6lu ms] host: the scenario ends with the plug-in loaded: _卸载, then unloading it", Elapsed());
    plugin_->Unload();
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
  Line("[%6lu ms] loaded %s", Elapsed(), path.c_str());
  return true;
}

void Runner::Free() {
  plugin_.reset();
  freed_ = true;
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
  const std::string reply = call.reply.null ? "<null>" : call.reply.text.empty() ? "(empty)" : call.reply.text;
  Line("           %s, signature %s, packet %s, reply %s", ConventionName(call.convention), call.signature.c_str(),
       packet.c_str(), reply.c_str());
}

}  // namespace hostsim
