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
#include "table/hash_support.h"
#include "table/hash_table.h"

namespace {

// Six event entries decode the host's text where it lies: it is read once,
// straight into the decoder's own block, and never written (its length is
// found with the table's vector scan, several times faster than the C
// runtime's). The channel entry, which decodes nothing, copies the text and
// releases the copy.
void Decode(void (*handler)(std::string_view), const char* hex) {
  handler(std::string_view(hex ? hex : "", HashTable::TextLength(hex)));
}

void CopyOnly(void (*handler)(std::string_view), const char* hex) {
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

void __stdcall PushFriendEvent(const char* hex) { Decode(HandleFriendEventPush, hex); }
void __stdcall PushFriendMessage(const char* hex) { Decode(HandleFriendMessagePush, hex); }
void __stdcall PushTempMessage(const char* hex) { Decode(HandleTempMessagePush, hex); }
void __stdcall PushChannelMessage(const char* hex) { CopyOnly(HandleChannelMessagePush, hex); }
void __stdcall PushGroupEvent(const char* hex) { Decode(HandleGroupEventPush, hex); }
void __stdcall PushGroupMessage(const char* hex) { Decode(HandleGroupMessagePush, hex); }
void __stdcall PushSelfEvent(const char* hex) { Decode(HandleSelfEventPush, hex); }
void __stdcall PluginUnload() { StopWorker(); }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(instance);
      RecordModuleFolder(instance);
      // The table's processor forms (its text scan serves the pushes too) are
      // chosen here, while no host thread can call in yet.
      InitHashSupport();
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
