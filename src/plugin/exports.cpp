// Nerevo.dll's entry points: thin shells that copy or forward their argument
// to the part of the plug-in that owns the work. The export names (GBK) and
// ordinals are fixed in exports.def.in.
#include <windows.h>

#include <cstdint>

#include "events/event_intake.h"
#include "plugin/identity.h"
#include "win/module_folder.h"
#include "plugin/plugin_state.h"
#include "plugin/worker_control.h"
#include "relogin/settings_window.h"

namespace {

// The seven event entries share one shell: copy the host's text (never write
// it), hand the copy to the handler, release the copy.
void Push(void (*handler)(const GbkText&), const char* hex) {
  const GbkText copy = CopyHostText(hex);
  handler(copy);
}

}  // namespace

extern "C" {

const char* __stdcall Init_Vora(uint32_t host_table_callback) {
  try {
    LastIdentityText() = BuildIdentity(host_table_callback);  // the previous text is released here
  } catch (...) {
    // No memory for the new text: the host gets the one it had, still valid.
  }
  return LastIdentityText().c_str();
}

void __stdcall PluginMenu() { ShowSettingsWindow(); }
void __stdcall PluginDisable() { StopWorker(); }

int32_t __stdcall PluginEnable() {
  StartWorker();
  return 1;
}

void __stdcall PushFriendEvent(const char* hex) { Push(HandleFriendEventPush, hex); }
void __stdcall PushFriendMessage(const char* hex) { Push(HandleFriendMessagePush, hex); }
void __stdcall PushTempMessage(const char* hex) { Push(HandleTempMessagePush, hex); }
void __stdcall PushChannelMessage(const char* hex) { Push(HandleChannelMessagePush, hex); }
void __stdcall PushGroupEvent(const char* hex) { Push(HandleGroupEventPush, hex); }
void __stdcall PushGroupMessage(const char* hex) { Push(HandleGroupMessagePush, hex); }
void __stdcall PushSelfEvent(const char* hex) { Push(HandleSelfEventPush, hex); }
void __stdcall PluginUnload() { StopWorker(); }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(instance);
      RecordModuleFolder(instance);
      StartUp();
      break;
    case DLL_PROCESS_DETACH:
      // At process exit (reserved not null) the other threads are gone, maybe
      // in the middle of a heap call: release nothing, the system reclaims it.
      if (reserved == nullptr) TearDown();
      break;
    default:
      break;
  }
  return TRUE;
}

}  // extern "C"
