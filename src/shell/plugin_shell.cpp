#include "shell/plugin_shell.h"

#include <cstring>
#include <iterator>
#include <mutex>
#include <string_view>

#include "base/text_length.h"
#include "bridge/hex_text.h"
#include "bridge/host_api.h"
#include "events/event_decoders.h"
#include "events/event_pushes.h"
#include "shell/barrier.h"
#include "shell/identity.h"
#include "shell/plugin_state.h"
#include "shell/push_storage.h"
#include "shell/worker_control.h"
#include "table/hash_support.h"
#include "table/hash_table.h"
#include "win/module_folder.h"
#include "win/srw_lock.h"

namespace {

// Enable, disable and unload may come from several host threads at once.
SrwLock g_lifecycle;
bool g_enabled = false;  // OnEnable ran and OnDisable has not yet

// The lifecycle lock for _启用 and _禁用. On the worker's own thread (the host
// calling in from inside a host function the worker called) a host thread
// may hold it while it waits for this very worker to leave; waiting for the
// lock there would keep the worker in until that wait gives up and ends the
// thread. So there the lock is tried until it is had or the worker is asked
// to stop: then the holder is stopping this worker (a disable) or waiting to
// replace it (an enable), and this call counts as made just before that.
class LifecycleLock {
 public:
  LifecycleLock() {
    if (!OnWorkerThread()) {
      g_lifecycle.lock();
      held_ = true;
      return;
    }
    while (!(held_ = g_lifecycle.try_lock())) {
      if (OnStoppingWorkerThread()) return;
      Sleep(1);
    }
  }
  ~LifecycleLock() {
    if (held_) g_lifecycle.unlock();
  }
  LifecycleLock(const LifecycleLock&) = delete;
  LifecycleLock& operator=(const LifecycleLock&) = delete;
  explicit operator bool() const { return held_; }

 private:
  bool held_ = false;
};

// The handler of each push, with its packet decoded: into its record, or to
// its bytes for a push without one. Both live in the push's scratch until the
// handler has returned.
void Deliver(PluginHandlers& handlers, PushKind kind, std::string_view hex, PushScratch& scratch) {
  HostApi& host = Host();
  switch (kind) {
#define NEREVO_DELIVER_RECORD(ordinal, Name, entry, Record) \
  case PushKind::k##Name: handlers.On##Name(host, DecodeInto<Record>(hex, scratch)); break;
#define NEREVO_DELIVER_PACKET(ordinal, Name, entry) \
  case PushKind::k##Name:                           \
    HexTextToBytes(hex, scratch.PacketBytes());     \
    handlers.On##Name(host, scratch.PacketBytes()); \
    break;
    NEREVO_EVENT_PUSHES(NEREVO_DELIVER_RECORD, NEREVO_DELIVER_PACKET)
#undef NEREVO_DELIVER_RECORD
#undef NEREVO_DELIVER_PACKET
  }
}

// Whether the handlers read a push of `kind`: every push with a record, and
// one without when they ask for it.
bool Wanted(PluginHandlers& handlers, PushKind kind) {
  switch (kind) {
#define NEREVO_WANTED_RECORD(ordinal, Name, entry, Record) \
  case PushKind::k##Name: return true;
#define NEREVO_WANTED_PACKET(ordinal, Name, entry) \
  case PushKind::k##Name: return handlers.Wants##Name##s();
    NEREVO_EVENT_PUSHES(NEREVO_WANTED_RECORD, NEREVO_WANTED_PACKET)
#undef NEREVO_WANTED_RECORD
#undef NEREVO_WANTED_PACKET
  }
  return false;
}

}  // namespace

const char* ShellInit(const PluginIdentity& identity, uint32_t host_table_callback) noexcept {
  RunBehindBarrier("Init_Vora", ReportToHost, [&] {
    LastIdentityText() = BuildIdentity(identity, host_table_callback);  // the previous text is released here
  });
  // On a failure the host gets the text it had, still valid.
  return LastIdentityText().c_str();
}

void ShellMenu(HandlersSource handlers) noexcept {
  RunBehindBarrier("_菜单", ReportToHost, [&] { handlers().OnMenu(Host()); });
}

int32_t ShellEnable(HandlersSource handlers) noexcept {
  RunBehindBarrier("_启用", ReportToHost, [&] {
    PluginHandlers& h = handlers();
    LifecycleLock lock;
    if (!lock) return;
    if (!g_enabled) {
      h.OnEnable(Host());
      g_enabled = true;
    }
    if (h.HasWorker()) StartWorker(h);  // without a stop signal or a thread: no worker, one log line
  });
  return 1;
}

void ShellDisable(HandlersSource handlers, const char* entry) noexcept {
  RunBehindBarrier(entry, ReportToHost, [&] {
    LifecycleLock lock;
    if (!lock) return;
    StopWorker();
    if (!g_enabled) return;
    g_enabled = false;
    handlers().OnDisable(Host());
  });
}

void ShellPush(HandlersSource handlers, PushKind kind, const char* hex) noexcept {
  RunBehindBarrier(kEventPushes[static_cast<int>(kind)].entry, ReportToHost, [&] {
    PluginHandlers& h = handlers();
    // The host's text is read where it lies, never written: its length is
    // found with the vector scan (TextLength), and it is copied or decoded
    // once, into storage kept from push to push (push_storage.h).
    const std::string_view text(hex ? hex : "", TextLength(hex));
    const PushStorage scratch;
    if (!Wanted(h, kind)) {
      // Nothing reads this push: its text is only copied, as the host's
      // texts always are.
      std::memcpy(scratch->Block(text.size() + 1), text.data(), text.size() + 1);
      return;
    }
    Deliver(h, kind, text, *scratch);
  });
}

bool ShellAttach(HMODULE module) noexcept {
  try {
    RecordModuleFolder(module);
    // The table's heap entry points are found here, while no host thread can
    // call in yet.
    InitHashSupport();
    StartUp();
    return true;
  } catch (...) {  // no memory for the process-wide objects: the load fails
    TearDown();
    return false;
  }
}

void ShellDetach(bool process_exit) noexcept {
  // At process exit the other threads are gone, maybe in the middle of a heap
  // call: release nothing, the system reclaims it.
  if (process_exit) return;
  // An unload that came without _卸载: no thread of the plug-in may outlive
  // the library's code (see worker_control.h). No handler runs here: the
  // loader lock is held.
  {
    std::lock_guard lock(g_lifecycle);
    StopWorkerAtUnload();
    g_enabled = false;
  }
  TearDown();
  ReleasePushStorage();
}
