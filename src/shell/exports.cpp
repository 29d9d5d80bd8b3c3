// The host's twelve entry points, each handing its call to the plug-in shell
// (plugin_shell.h) with this plug-in's identity and handlers. The export
// names (GBK) and ordinals are fixed in exports.def.in, the pushes' in their
// list (events/event_push_list.h).
#include <windows.h>

#include <cstdint>

#include "shell/plugin_handlers.h"
#include "shell/plugin_shell.h"

extern "C" {

const char* __stdcall Init_Vora(uint32_t host_table_callback) {
  return ShellInit(kPluginIdentity, host_table_callback);
}
void __stdcall PluginMenu() { ShellMenu(ThePluginHandlers); }
void __stdcall PluginDisable() { ShellDisable(ThePluginHandlers, "_禁用"); }
int32_t __stdcall PluginEnable() { return ShellEnable(ThePluginHandlers); }
// Push<Name> for each row of the push list (events/event_push_list.h).
#define NEREVO_PUSH_EXPORT(ordinal, Name, ...) \
  void __stdcall Push##Name(const char* hex) { ShellPush(ThePluginHandlers, PushKind::k##Name, hex); }
NEREVO_EVENT_PUSHES(NEREVO_PUSH_EXPORT, NEREVO_PUSH_EXPORT)
#undef NEREVO_PUSH_EXPORT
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
