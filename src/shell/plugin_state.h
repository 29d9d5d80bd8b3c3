// The process-wide objects that live from load to unload.
//
// They are created by StartUp (the library's attach) and released by TearDown
// (its detach). PluginInfo and the identity text are written only by StartUp,
// Init_Vora and TearDown, on the host's threads. The host's function table
// and the signature reach the calls through the HostApi object's connection,
// which Init_Vora replaces whole: a handshake may run while the worker calls
// the host.
#pragma once

#include "base/bytes.h"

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

// Creates PluginInfo (empty) and the HostApi object, not connected to the
// host until the first Init_Vora. A second call without TearDown does nothing.
void StartUp();

// Releases what StartUp created and LastIdentityText.
void TearDown();

// True between StartUp and TearDown.
bool StartedUp();

PluginInfo& Plugin();
HostApi& Host();

// The identity text last returned to the host; it stays valid until the next
// Init_Vora or unload.
GbkText& LastIdentityText();
