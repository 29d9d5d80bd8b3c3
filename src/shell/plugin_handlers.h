// What a plug-in built on this shell writes: its handlers, and nothing of the
// host's conventions.
//
// The shell owns the twelve exports, the identity handshake, the host
// connection, the one worker thread with its clean stop, and an exception
// barrier around every call into the handlers. It calls the handlers as
// follows:
//   - events: on the host thread that pushed them, with the record already
//     decoded; the record lives until the handler returns.
//   - OnEnable / OnDisable: on the host thread that enabled or disabled the
//     plug-in. OnEnable runs before the worker starts, OnDisable after it has
//     left; but a disable the host makes from inside a host call of the
//     worker's own only asks the worker to stop, so there OnDisable runs at
//     once, on the worker's thread, before RunWorker has returned; an enable
//     there after it runs OnEnable at once too, and RunWorker is called
//     again on that thread when it has returned.
//   - RunWorker: on the plug-in's own thread, started at enable when
//     HasWorker() says so. It should return soon after a wait answers that it
//     may not go on (or StopRequested() turns true): the shell waits a bounded
//     time for it to leave on its own and only then ends the thread.
//   - OnMenu: on the host thread that opened the plug-in's menu entry; it may
//     block (a modal window) until the user is done.
// A handler that throws is stopped at the barrier: the exception goes no
// further, the call counts as done, and one line goes to the host log.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/bytes.h"
#include "base/durations.h"
#include "bridge/host_api.h"
#include "events/event_push_list.h"
#include "events/event_records.h"

// The worker's view of its stop request and of the wait that keeps the
// thread's window messages flowing.
class WorkerContext {
 public:
  virtual ~WorkerContext() = default;
  virtual HostApi& Host() = 0;
  // True once the plug-in is being disabled or unloaded; it only answers.
  virtual bool StopRequested() = 0;
  // Waits `length` (nothing when it is 0 or less) while dispatching the
  // thread's window messages, and answers whether to go on: false at once
  // when the stop is requested, true when the time is up.
  virtual bool Wait(std::chrono::milliseconds length) = 0;
};

class PluginHandlers {
 public:
  virtual ~PluginHandlers() = default;

  virtual void OnEnable(HostApi&) {}
  virtual void OnDisable(HostApi&) {}
  virtual void OnMenu(HostApi&) {}

  virtual bool HasWorker() const { return false; }
  virtual void RunWorker(WorkerContext&) {}

  // One handler for each push of the push list (events/event_push_list.h),
  // with its record:
  //   OnFriendEvent(HostApi&, const FriendEvent&)
  //   OnFriendMessage(HostApi&, const FriendMessageEvent&)
  //   OnTempMessage(HostApi&, const TempMessageEvent&)
  //   OnGroupEvent(HostApi&, const GroupEvent&)
  //   OnGroupMessage(HostApi&, const GroupMessageEvent&)
  //   OnSelfEvent(HostApi&, const SelfEvent&)
  // A push without a record has the packet's bytes, decoded only for a
  // plug-in that asks for them:
  //   WantsChannelMessages() const, OnChannelMessage(HostApi&, const ByteBuffer&)
#define NEREVO_RECORD_HANDLER(ordinal, Name, entry, Record) \
  virtual void On##Name(HostApi&, const Record&) {}
#define NEREVO_PACKET_HANDLER(ordinal, Name, entry)     \
  virtual bool Wants##Name##s() const { return false; } \
  virtual void On##Name(HostApi&, const ByteBuffer&) {}
  NEREVO_EVENT_PUSHES(NEREVO_RECORD_HANDLER, NEREVO_PACKET_HANDLER)
#undef NEREVO_RECORD_HANDLER
#undef NEREVO_PACKET_HANDLER
};

// The identity a plug-in introduces itself with (GBK texts); its version is
// also reported as the latest one.
struct PluginIdentity {
  const char* name;
  const char* author;
  const char* version;
  const char* description;
};

// Both are defined once per plug-in: the identity by the build (from the
// plug-in's declared name, author, version and description), the handlers by
// the plug-in's own code with NEREVO_PLUGIN.
extern const PluginIdentity kPluginIdentity;
PluginHandlers& ThePluginHandlers();

namespace nerevo_detail {

// Whether `T` overrides RunWorker / HasWorker or only inherits them. An
// override that cannot be named from outside (a private one) counts as one.
template <typename T, typename = void>
struct OverridesRunWorker : std::true_type {};
template <typename T>
struct OverridesRunWorker<T, std::void_t<decltype(&T::RunWorker)>>
    : std::bool_constant<!std::is_same_v<decltype(&T::RunWorker), void (PluginHandlers::*)(WorkerContext&)>> {};
template <typename T, typename = void>
struct OverridesHasWorker : std::true_type {};
template <typename T>
struct OverridesHasWorker<T, std::void_t<decltype(&T::HasWorker)>>
    : std::bool_constant<!std::is_same_v<decltype(&T::HasWorker), bool (PluginHandlers::*)() const>> {};

}  // namespace nerevo_detail

// Makes `HandlersClass` (default-constructible, derived from PluginHandlers)
// the plug-in's handlers; it is created on first use and lives until unload.
// A worker needs both overrides: RunWorker alone is never started, and
// HasWorker alone starts a thread with nothing to do.
#define NEREVO_PLUGIN(HandlersClass)                                                                          \
  static_assert(!nerevo_detail::OverridesRunWorker<HandlersClass>::value ||                                  \
                    nerevo_detail::OverridesHasWorker<HandlersClass>::value,                                 \
                "NEREVO_PLUGIN(" #HandlersClass "): RunWorker is overridden but HasWorker() is not, so the "   \
                "worker is never started: override HasWorker() to return true");                            \
  static_assert(nerevo_detail::OverridesRunWorker<HandlersClass>::value ||                                   \
                    !nerevo_detail::OverridesHasWorker<HandlersClass>::value,                                \
                "NEREVO_PLUGIN(" #HandlersClass "): HasWorker() is overridden but RunWorker is not, so the "   \
                "worker has nothing to do: override RunWorker(WorkerContext&), or leave HasWorker() out");   \
  PluginHandlers& ThePluginHandlers() {                                                                       \
    static HandlersClass handlers;                                                                            \
    return handlers;                                                                                          \
  }
