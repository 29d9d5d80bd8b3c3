// The host's twelve entry points, each handing its call to the plug-in shell
// (plugin_shell.h) with this plug-in's identity and handlers. The export
// names (GBK) and ordinals are fixed in exports.def.in.
#include <windows.h>

#include <cstdint>

#include "shell/plugin_handlers.h"
#include "shell/plugin_shell.h"

extern "C" {

// The callback address arrives as a 32-bit integer, which can hold a whole pointer only in a
// 32-bit process.
const char* __stdcall Init_Vora(uint32_t host_table_callback) {
  return ShellInit(kPluginIdentity, host_table_callback);
}
void __stdcall PluginMenu() { ShellMenu(ThePluginHandlers); }
void __stdcall PluginDisable() { ShellDisable(ThePluginHandlers, "_禁用"); }
int32_t __stdcall PluginEnable() { return ShellEnable(ThePluginHandlers); }
// The push entries differ only in the PushKind they pass; `hex` goes on unchanged and is not
// tested for null here.
void __stdcall PushFriendEvent(const char* hex) { ShellPush(ThePluginHandlers, PushKind::kFriendEvent, hex); }
void __stdcall PushFriendMessage(const char* hex) { ShellPush(ThePluginHandlers, PushKind::kFriendMessage, hex); }
void __stdcall PushTempMessage(const char* hex) { ShellPush(ThePluginHandlers, PushKind::kTempMessage, hex); }
void __stdcall PushChannelMessage(const char* hex) { ShellPush(ThePluginHandlers, PushKind::kChannelMessage, hex); }
void __stdcall PushGroupEvent(const char* hex) { ShellPush(ThePluginHandlers, PushKind::kGroupEvent, hex); }
void __stdcall PushGroupMessage(const char* hex) { ShellPush(ThePluginHandlers, PushKind::kGroupMessage, hex); }
void __stdcall PushSelfEvent(const char* hex) { ShellPush(ThePluginHandlers, PushKind::kSelfEvent, hex); }
void __stdcall PluginUnload() { ShellDisable(ThePluginHandlers, "_卸载"); }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(instance);
      // FALSE makes the load fail, and for a LoadLibrary call the system then sends
      // DLL_PROCESS_DETACH, so ShellDetach can follow a failed ShellAttach.
      return ShellAttach(instance) ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      // `reserved` is non-null when the process is ending and null when the library is being
      // unloaded or its load failed. At process end the other threads are already gone, so waiting
      // for one or for a lock it held could hang.
      ShellDetach(reserved != nullptr);
      break;
    default:
      break;
  }
  return TRUE;
}

}  // extern "C"
