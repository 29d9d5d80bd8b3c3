/*
 * Keeps the process-wide objects behind raw pointers; the accessors dereference them unchecked, so
 * they need StartUp first.
 */
#include "shell/plugin_state.h"

#include "bridge/host_api.h"

namespace {

PluginInfo* g_info = nullptr;
HostApi* g_host_api = nullptr;
GbkText* g_last_identity = nullptr;

}  // namespace

void StartUp() {
  if (g_info) return;
  g_info = new PluginInfo();
  // A throw here leaves g_info set, so StartUp does nothing again until TearDown has cleared it.
  g_host_api = new HostApi();
  g_last_identity = new GbkText();
}

void TearDown() {
  delete g_info;
  g_info = nullptr;
  delete g_host_api;  // and with it the host's function table
  g_host_api = nullptr;
  delete g_last_identity;
  g_last_identity = nullptr;
}

bool StartedUp() { return g_info && g_host_api && g_last_identity; }

PluginInfo& Plugin() { return *g_info; }
HostApi& Host() { return *g_host_api; }
GbkText& LastIdentityText() { return *g_last_identity; }
