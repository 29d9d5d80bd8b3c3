// The plug-in shell: what each of the twelve exports does, for the plug-in
// whose identity and handlers it is given (exports.cpp gives it the plug-in's
// own, kPluginIdentity and ThePluginHandlers; tests give it others).
//
// Every entry is a barrier: a C++ exception raised inside it, the handlers'
// included, stops there and one line goes to the host log (when the host can
// be reached); the entry then gives its empty result: Init_Vora the identity
// text it had (still valid; the empty text before the first success), _启用
// 1, the others nothing; a push that cannot be copied or decoded is dropped.
//
// The handlers are reached through a function, not a reference, so that
// creating them (the first use) is inside the barrier too.
#pragma once

#include <windows.h>

#include <cstdint>

#include "events/event_push_list.h"
#include "shell/plugin_handlers.h"

using HandlersSource = PluginHandlers& (*)();

// The event pushes, in export order: k<Name> for each row of the push list
// (events/event_push_list.h).
#define NEREVO_PUSH_KIND(ordinal, Name, ...) k##Name,
enum class PushKind { NEREVO_EVENT_PUSHES(NEREVO_PUSH_KIND, NEREVO_PUSH_KIND) };
#undef NEREVO_PUSH_KIND

// Init_Vora: the identity handshake (identity.h); the text stays valid until
// the next call or unload.
const char* ShellInit(const PluginIdentity& identity, uint32_t host_table_callback) noexcept;
// _菜单: OnMenu on the calling thread.
void ShellMenu(HandlersSource handlers) noexcept;
// _启用: OnEnable (once per enabled stretch), then the worker if the handlers
// have one; a running worker is kept. Returns 1.
int32_t ShellEnable(HandlersSource handlers) noexcept;
// _禁用 and _卸载: the worker stopped (see worker_control.h), then OnDisable
// if the plug-in was enabled. `entry` names the export for the host log.
void ShellDisable(HandlersSource handlers, const char* entry) noexcept;
// The pushes: the host's text (null counts as empty) copied, decoded into its
// record and handed to the handler of its kind. A push without a record
// (the channel message) decodes nothing unless the handlers want it.
void ShellPush(HandlersSource handlers, PushKind kind, const char* hex) noexcept;

// The library's attach and detach notifications. Attach records the library's
// folder and creates the process-wide objects (false: the load should fail).
// The detach of an unload (not of process exit) first makes sure no worker
// thread is left (worker_control.h: StopWorkerAtUnload), then releases them.
bool ShellAttach(HMODULE module) noexcept;
void ShellDetach(bool process_exit) noexcept;
