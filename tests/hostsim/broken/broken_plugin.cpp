// hostsim_broken.dll: a plug-in on the shell that breaks on purpose, for the
// simulator's tests of a broken plug-in. A group message whose text names a
// fault meets it in the handler:
//   null      writes through a null pointer (an access violation)
//   overflow  recurses until the stack is gone
//   illegal   runs an undefined instruction
//   hang      loops for ever
//   throw     throws std::runtime_error("boom"), which the shell's barrier stops
// and "lookalike" logs lines of its own that look like the barrier's (of a
// place it does not name, of another plug-in's name). "ping" is answered
// with "pong" in the same group. The
// environment variable HOSTSIM_BROKEN="<place> <fault>" makes one of the
// other places meet a fault: load, init, enable, worker (the plug-in's own
// thread, which runs only then), menu, disable, unload or free.
#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "shell/plugin_shell.h"

namespace {

std::string Setting() {
  char text[64] = {};
  const DWORD n = GetEnvironmentVariableA("HOSTSIM_BROKEN", text, sizeof text);
  return n > 0 && n < sizeof text ? std::string(text, n) : std::string();
}

std::string Place() { return Setting().substr(0, Setting().find(' ')); }

// Read at run time, so that the compiler cannot drop the write through it.
volatile uintptr_t g_nowhere = 0;

// Deeper than any stack: it ends only at the overflow (`on` stays true).
volatile bool g_on = true;
__attribute__((noinline)) int Recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return g_on ? Recurse(depth + 1) + frame[0] : depth;
}

void Meet(const std::string& fault) {
  if (fault == "null") {
    *reinterpret_cast<volatile int*>(g_nowhere) = 1;
  } else if (fault == "overflow") {
    Recurse(0);
  } else if (fault == "illegal") {
    __builtin_trap();
  } else if (fault == "hang") {
    for (volatile bool on = true; on;) {
    }
  } else if (fault == "throw") {
    throw std::runtime_error("boom");
  }
}

void MeetAt(const char* place) {
  const std::string setting = Setting();
  const size_t space = setting.find(' ');
  if (space != std::string::npos && setting.compare(0, space, place) == 0) Meet(setting.substr(space + 1));
}

class Broken : public PluginHandlers {
 public:
  void OnEnable(HostApi& host) override {
    host.OutputLog("broken enabled");
    MeetAt("enable");
  }
  // Also in the _卸载 of an enabled plug-in.
  void OnDisable(HostApi&) override { MeetAt("disable"); }
  void OnMenu(HostApi&) override { MeetAt("menu"); }
  bool HasWorker() const override { return Place() == "worker"; }
  void RunWorker(WorkerContext& context) override {
    context.Wait(std::chrono::milliseconds(50));
    MeetAt("worker");
  }
  void OnGroupMessage(HostApi& host, const GroupMessageEvent& message) override {
    Meet(message.text1);
    if (message.text1 == "ping") host.SendGroupMessage(message.long1, message.long2, "pong");
    if (message.text1 == "lookalike") {
      host.OutputLog("Broken：设置窗口未完成（x）");
      host.OutputLog("Other：_推送群聊消息未完成（x）");
    }
  }
};

PluginHandlers& Handlers() {
  static Broken handlers;
  return handlers;
}

const PluginIdentity kBrokenIdentity = {"Broken", "Tamsel", "1.0.0", "breaks on purpose"};

}  // namespace

extern "C" {

const char* __stdcall Init_Vora(uint32_t host_table_callback) {
  MeetAt("init");
  return ShellInit(kBrokenIdentity, host_table_callback);
}
void __stdcall PluginMenu() { ShellMenu(Handlers); }
void __stdcall PluginDisable() { ShellDisable(Handlers, "_禁用"); }
int32_t __stdcall PluginEnable() { return ShellEnable(Handlers); }
#define NEREVO_BROKEN_PUSH(ordinal, Name, ...) \
  void __stdcall Push##Name(const char* hex) { ShellPush(Handlers, PushKind::k##Name, hex); }
NEREVO_EVENT_PUSHES(NEREVO_BROKEN_PUSH, NEREVO_BROKEN_PUSH)
#undef NEREVO_BROKEN_PUSH
void __stdcall PluginUnload() {
  MeetAt("unload");
  ShellDisable(Handlers, "_卸载");
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(instance);
      if (!ShellAttach(instance)) return FALSE;
      MeetAt("load");
      break;
    case DLL_PROCESS_DETACH:
      if (!reserved) MeetAt("free");
      ShellDetach(reserved != nullptr);
      break;
    default:
      break;
  }
  return TRUE;
}

}  // extern "C"
