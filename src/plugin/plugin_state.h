// The process-wide objects that live from load to unload.
//
// They are created by StartUp (the library's attach) and released by TearDown
// (its detach). PluginInfo and HostFunctionTable are written only by StartUp,
// Init_Vora and TearDown and only read afterwards, so nothing is locked: the
// host calls Init_Vora before it enables the plug-in.
#pragma once

#include "base/bytes.h"

class HashTable;
class HostApi;

// The identity record, seven texts in declaration order.
struct PluginInfo {
  GbkText name;
  GbkText author;
  GbkText version;
  GbkText latest;
  GbkText description;
  GbkText directory;
  GbkText signature;
};

// Creates PluginInfo (empty), HostFunctionTable (set up, empty) and the HostApi
// object. A second call without TearDown does nothing.
void StartUp();

// Releases what StartUp created and LastIdentityText, in that order.
void TearDown();

PluginInfo& Plugin();
HashTable& HostFunctionTable();
HostApi& Host();

// The identity text last returned to the host; it stays valid until the next
// Init_Vora or unload.
GbkText& LastIdentityText();
