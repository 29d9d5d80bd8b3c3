/*
 * Keeps the process-wide objects behind plain pointers that StartUp fills and TearDown empties;
 * the accessors merely dereference them.
 */
#include "plugin/plugin_state.h"

#include "bridge/host_api.h"
#include "table/hash_table.h"

namespace {

PluginInfo* g_info = nullptr;
HashTable* g_host_functions = nullptr;
HostApi* g_host_api = nullptr;
GbkText* g_last_identity = nullptr;

}  // namespace

void StartUp() {
  // g_info stands for all four objects here.
  if (g_info) return;
  g_info = new PluginInfo();
  g_host_functions = new HashTable();  // constructed = zero-filled and set up
  g_host_api = new HostApi();
  g_last_identity = new GbkText();
}

void TearDown() {
  delete g_info;
  // Nulled so that a later StartUp builds afresh and a repeated TearDown deletes nothing twice.
  g_info = nullptr;
  delete g_host_functions;
  g_host_functions = nullptr;
  delete g_host_api;
  g_host_api = nullptr;
  delete g_last_identity;
  g_last_identity = nullptr;
}

// Valid only between StartUp and TearDown: there is no null check.
PluginInfo& Plugin() { return *g_info; }
HashTable& HostFunctionTable() { return *g_host_functions; }
HostApi& Host() { return *g_host_api; }
GbkText& LastIdentityText() { return *g_last_identity; }
