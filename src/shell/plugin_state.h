// The shell's state: one object, from the library's attach to its detach,
// that holds everything the twelve exports share, each part beside what
// guards it.
//
// It is created by StartUp (the library's attach) and released by TearDown
// (the detach of an unload; at process exit nothing is released). PluginInfo
// and the identity text are written only by StartUp, Init_Vora and TearDown,
// on the host's threads. The host's function table and the signature reach
// the calls through the HostApi object's connection, which Init_Vora
// replaces whole: a handshake may run while the worker calls the host.
#pragma once

#include "base/bytes.h"
#include "bridge/host_api.h"
#include "shell/lifecycle.h"
#include "shell/worker_control.h"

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

struct ShellState {
  PluginInfo info;
  HostApi host;  // not connected to the host until the first Init_Vora
  // The identity text last returned to the host; it stays valid until the
  // next Init_Vora or unload.
  GbkText last_identity;

  // _启用, _禁用, _卸载 and the detach of an unload, one at a time
  // (lifecycle.h); and what only they change:
  Lifecycle lifecycle;
  bool enabled = false;  // OnEnable ran and OnDisable has not yet
  WorkerState worker;    // the worker's thread (worker_control.h)
};

// Creates the state (PluginInfo empty, the host client unconnected). A second
// call without TearDown does nothing. False, with nothing created, when the
// system gives no event for the lifecycle lock; throws std::bad_alloc.
bool StartUp();

// Releases what StartUp created.
void TearDown();

// True between StartUp and TearDown.
bool StartedUp();

ShellState& Shell();
inline PluginInfo& Plugin() { return Shell().info; }
inline HostApi& Host() { return Shell().host; }
inline GbkText& LastIdentityText() { return Shell().last_identity; }
