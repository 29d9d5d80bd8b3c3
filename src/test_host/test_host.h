// TestHost: a host for testing a plug-in's handlers in an ordinary test
// program, with no host, no DLL and no Wine (it builds natively, and in the
// Windows build alike).
//
// Its HostApi (Api()) reaches the test host instead of the host's functions:
// every call is recorded, decoded by its catalogue line into named arguments
// (发送消息_群聊 account=10001 group=123 text="pong"), and answered with the
// reply the test gave for that function or, none given, what a working host
// answers (DefaultReply: a send succeeds, a list is empty, a number is 0). The pushes are built from named
// fields by the packet tables the host simulator builds them by, decoded by
// the plug-in's own decoders and handed straight to the handlers; the worker runs on the test's
// thread, and each of its waits is answered by the test at once.
//
// Functions are named by their host name (GBK, "发送消息_群聊") or by their
// HostApi method name ("SendGroupMessage"). A name, field or reply that does
// not fit throws std::invalid_argument with what would have fitted (and the
// closest name, "did you mean", for a misspelt one); a handler's exception
// reaches the test as it is (the shell's barrier is not in between). Messages
// are UTF-8; test_host/call_matchers.h has GoogleMock matchers for calls.
//
// Calls may come from any thread; every member is safe to use while they do.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/durations.h"
#include "bridge/host_api.h"
#include "bridge/host_api_records.h"
#include "bridge/host_catalogue.h"
#include "bridge/packet_value.h"
#include "events/event_push_list.h"
#include "events/event_records.h"
#include "shell/plugin_handlers.h"

class TestHost {
 public:
  // One argument of a recorded call, typed by its packet item's wire kind
  // (bridge/packet_value.h): number, text, bytes, ids or payments.
  using Value = PacketValue;
  using Argument = NamedValue;

  struct Call {
    const HostFunction* function = nullptr;  // its catalogue line
    std::string name;                         // the host function's name (GBK)
    std::vector<Argument> arguments;          // in packet order
    int64_t left_over = 0;                    // bytes after the last item
    ByteBuffer packet;
    GbkText reply;  // what the test host answered, as the host would (hex)

    // The argument of that name; std::invalid_argument (naming the function's
    // arguments) when it has none.
    const Value& operator[](std::string_view argument) const;
    // The argument of that name, or null; and what operator[] says when there is none.
    const Value* Find(std::string_view argument) const;
    std::string NoArgument(std::string_view argument) const;
    int64_t Number(std::string_view argument) const { return (*this)[argument].number; }
    const GbkText& Text(std::string_view argument) const { return (*this)[argument].text; }
    // "发送消息_群聊 account=10001 group=123 text=\"pong\"", for messages (UTF-8).
    std::string ToString() const;
    // GoogleTest prints a call so.
    friend void PrintTo(const Call& call, std::ostream* os) { *os << call.ToString(); }
  };

  // What a worker that keeps running after its stop request gets from its
  // next wait, status check or host call once it has made more than a few
  // (RunWorker throws it too, should the worker have caught it).
  class WorkerKeptRunning : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // A field of a push: a number or a text (GBK).
  struct Field {
    template <std::integral T>
    Field(std::string_view n, T v) : name(n), number(static_cast<int64_t>(v)) {}
    Field(std::string_view n, const char* t) : name(n), text(t), is_text(true) {}
    Field(std::string_view n, GbkText t) : name(n), text(std::move(t)), is_text(true) {}
    std::string_view name;
    int64_t number = 0;
    GbkText text;
    bool is_text = false;
  };
  using Fields = std::initializer_list<Field>;

  TestHost();
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // The client a handler is given: its calls come here.
  HostApi& Api() { return api_; }

  // ---- replies: from now on, every call of `function` is answered so. ----
  // Without one, a call gets DefaultReply(): what a working host answers.
  void ReplyOk(std::string_view function, bool ok);                  // ok
  void ReplyNumber(std::string_view function, int64_t number);       // status, int32, int64
  // text, rawText, and an upload's text (the host's yes with it).
  void ReplyText(std::string_view function, const GbkText& text);
  void ReplySent(std::string_view function, int32_t number1, int32_t number2);  // sent
  void ReplyIds(std::string_view function, const std::vector<int64_t>& ids);    // idList
  // recordList of the function's entry type, and record (one entry).
  void ReplyRecords(std::string_view function, const std::vector<FriendEntry>& entries);
  void ReplyRecords(std::string_view function, const std::vector<GroupEntry>& entries);
  void ReplyRecords(std::string_view function, const std::vector<MemberEntry>& entries);
  void ReplyRecords(std::string_view function, const std::vector<FriendRequestEntry>& entries);
  void ReplyRecords(std::string_view function, const std::vector<FeedEntry>& entries);
  void ReplyRecord(std::string_view function, const GroupEntry& entry);
  void ReplyRecord(std::string_view function, const MemberEntry& entry);
  // The host's no for the kinds that have one (sent, upload, record): the byte 00.
  void ReplyNo(std::string_view function);
  // The text as the host function returns it (hex for every kind but rawText).
  void ReplyRaw(std::string_view function, const GbkText& reply_text);
  // The host's failure: the empty reply, as when the call cannot be made;
  // every method reads it as its empty result (false, 0, empty text or list).
  void ReplyFailure(std::string_view function);
  // Back to the default reply, for one function or for all.
  void ForgetReply(std::string_view function);
  void ForgetReplies();
  // The reply a function gets when the test gave none (as hex text): ok and
  // sent say yes (the sent numbers 0 and 0), an upload yes with the empty
  // text, a record yes with every field 0 or empty; lists have no entries,
  // numbers and statuses are 0, texts empty.
  static GbkText DefaultReply(const HostFunction& function);

  // ---- recorded calls, in the order they were made ----
  std::vector<Call> Calls() const;
  std::vector<Call> CallsTo(std::string_view function) const;
  // The texts of every "输出日志" call.
  std::vector<GbkText> Logs() const;
  void ForgetCalls();

  // ---- pushes: the packet built from the fields, decoded as the shell
  // decodes it and handed to the handler; the record is returned. A field is
  // named as the record's member (long1, text1, inner.kind, ...) or, where
  // its meaning is known, by what it means (account, group, from, type,
  // text, kind), as a scenario's push step names it: {{"account", 10001},
  // {"text", "ping"}}. events/event_layouts.h has each packet's fields in
  // wire order with both names; fields left out are 0 and empty ----
  // Push<Name> for each push of the push list (events/event_push_list.h):
  // PushGroupMessage(handlers, {{"account", 10001}, {"text", "ping"}}). A
  // push without a record (PushChannelMessage) takes the packet's bytes and
  // hands them over only when the handlers want them (as the shell does);
  // true when they were.
#define NEREVO_TEST_HOST_RECORD_PUSH(ordinal, Name, entry, Record) \
  Record Push##Name(PluginHandlers& handlers, Fields fields = {});
#define NEREVO_TEST_HOST_PACKET_PUSH(ordinal, Name, entry) \
  bool Push##Name(PluginHandlers& handlers, const ByteBuffer& packet);
  NEREVO_EVENT_PUSHES(NEREVO_TEST_HOST_RECORD_PUSH, NEREVO_TEST_HOST_PACKET_PUSH)
#undef NEREVO_TEST_HOST_RECORD_PUSH
#undef NEREVO_TEST_HOST_PACKET_PUSH

  // ---- the lifecycle handlers, on this thread ----
  void Enable(PluginHandlers& handlers) { handlers.OnEnable(api_); }
  void Disable(PluginHandlers& handlers) { handlers.OnDisable(api_); }
  void Menu(PluginHandlers& handlers) { handlers.OnMenu(api_); }

  // ---- the worker, on this thread ----
  // Runs handlers.RunWorker as the shell's worker thread would, and returns
  // the length of every wait it made. Each wait is answered at once by
  // `on_wait(index, length)` (index 0, 1, ...): true lets the worker go on as
  // if the time were up, false is the stop request, after which every wait
  // returns false and StopRequested() is true. std::logic_error when
  // HasWorker() is false: the shell would never start this worker.
  // WorkerKeptRunning when, after the stop, the worker goes on: more than 10
  // waits, 100 StopRequested() checks or 100 host calls on its thread.
  std::vector<std::chrono::milliseconds> RunWorker(
      PluginHandlers& handlers, const std::function<bool(int index, std::chrono::milliseconds length)>& on_wait);
  // The first `waits` waits pass; the next one is the stop request.
  std::vector<std::chrono::milliseconds> RunWorker(PluginHandlers& handlers, int waits);

  // The catalogue line of a host name or HostApi method name; null when
  // there is none. Function: std::invalid_argument, with the closest name,
  // when there is none.
  static const HostFunction* FindFunction(std::string_view function);
  static const HostFunction& Function(std::string_view function);

 private:
  class Endpoint;
  std::shared_ptr<Endpoint> endpoint_;
  HostApi api_;
};
