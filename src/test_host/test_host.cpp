#include "test_host/test_host.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <stdexcept>
#include <tuple>
#include <type_traits>

#include "base/closest_word.h"
#include "bridge/hex_text.h"
#include "bridge/host_api_connection.h"
#include "bridge/host_api_records.h"
#include "bridge/host_connection.h"
#include "bridge/packet_reader.h"
#include "bridge/packet_writer.h"
#include "events/event_decoders.h"
#include "events/event_layouts.h"
#include "events/event_pushes.h"
#include "events/push_packet.h"
#include "win/gbk_utf16.h"

namespace {

// [[noreturn]] is what lets Function, Expect and Call::operator[] end in a Refuse with no return
// statement after it.
[[noreturn]] void Refuse(const std::string& message) { throw std::invalid_argument("TestHost: " + message); }

// "发送消息_群聊 (SendGroupMessage)", readable in a UTF-8 message.
std::string Shown(const HostFunction& f) { return GbkToUtf8(f.name) + " (" + f.method + ")"; }

}  // namespace

const HostFunction& TestHost::Function(std::string_view function) {
  const HostFunction* f = TestHost::FindFunction(function);
  if (!f) {
    std::vector<std::string> known;
    for (const HostFunction& each : kHostFunctions) {
      known.emplace_back(each.name);
      known.emplace_back(each.method);
    }
    Refuse("no host function or HostApi method is called " + GbkToUtf8(function) +
           GbkToUtf8(DidYouMean(function, known)));
  }
  return *f;
}

namespace {

// The texts complete the sentence begun in Expect ("... replies ok: use ReplyOk"), so a test that
// picked the wrong Reply function is told the right one.
const char* ReplyKindName(Reply reply) {
  switch (reply) {
    case Reply::kNone: return "nothing (its reply is not read)";
    case Reply::kOk: return "ok: use ReplyOk";
    case Reply::kStatus: return "a status byte: use ReplyNumber";
    case Reply::kInt32: return "a 32-bit number: use ReplyNumber";
    case Reply::kInt64: return "a 64-bit number: use ReplyNumber";
    case Reply::kText: return "a text: use ReplyText";
    case Reply::kRawText: return "a text as it is: use ReplyText";
    case Reply::kSent: return "sent: use ReplySent or ReplyNo";
    case Reply::kUpload: return "an upload's text: use ReplyText or ReplyNo";
    case Reply::kIdList: return "a list of numbers: use ReplyIds";
    case Reply::kRecordList: return "a list of records: use ReplyRecords";
    case Reply::kRecord: return "one record: use ReplyRecord or ReplyNo";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new kind lacks its text.
  return "?";
}

const HostFunction& Expect(std::string_view function, std::initializer_list<Reply> kinds) {
  const HostFunction& f = TestHost::Function(function);
  for (Reply k : kinds) {
    if (f.reply == k) return f;
  }
  Refuse(Shown(f) + " replies " + ReplyKindName(f.reply));
}

GbkText Hex(const PacketWriter& w) { return BytesToHexText(w.Data(), static_cast<size_t>(w.Length())); }

// ---- recorded calls ------------------------------------------------------------

TestHost::Call Decode(const HostRequest& request) {
  TestHost::Call call;
  call.function = &request.function;
  call.name = request.function.name;
  call.packet.assign(request.packet, request.packet + request.size);
  // The buffers a memref points at come with the request, in item order.
  int referenced = 0;
  const MemRefSource memref = [&](uint32_t, int32_t count, ByteBuffer& bytes) {
    const ByteBuffer* given = referenced < request.referenced_count ? request.referenced[referenced++] : nullptr;
    if (!given || static_cast<int64_t>(given->size()) != count) return false;
    bytes = *given;
    return true;
  };
  DecodedPacket decoded = DecodePacket(request.function.items, call.packet.data(), call.packet.size(), memref);
  call.arguments = std::move(decoded.arguments);
  call.left_over = decoded.left_over;
  return call;
}

// ---- record replies --------------------------------------------------------------

void WriteField(PacketWriter& w, int64_t v) { w.WriteI64(v); }
// The type of the entry's member picks the overload and with it the width on the wire: 8 bytes for
// int64_t, 4 for int32_t, a length and the bytes for a text. Changing a member's type changes the
// reply's layout.
void WriteField(PacketWriter& w, int32_t v) { w.WriteI32(v); }
void WriteField(PacketWriter& w, const GbkText& v) { w.WriteText32(v); }

// The entries in layout R's fields, in reply order; false when R's entries
// are of another type.
template <Record R, typename Entry>
bool WriteAs(PacketWriter& w, const std::vector<Entry>& entries) {
  // Has to be `if constexpr`: WriteEntries instantiates this for every layout with every entry
  // type, and the member pointers in the other branch would not compile against a foreign Entry.
  if constexpr (!std::is_same_v<typename RecordFields<R>::Entry, Entry>) {
    return false;
  } else {
    for (const Entry& e : entries) {
      // The comma fold runs left to right, so the order of the `fields` tuple is the order on the
      // wire.
      std::apply([&](const auto&... field) { (WriteField(w, e.*(field.member)), ...); }, RecordFields<R>::fields);
    }
    return true;
  }
}

// Turns the layout known at run time into the template argument WriteAs needs. A new Record needs
// a case here; without one it ends in the false below, which RecordsReply reports as a wrong entry
// type.
template <typename Entry>
bool WriteEntries(PacketWriter& w, Record layout, const std::vector<Entry>& entries) {
  switch (layout) {
    case Record::kFriend: return WriteAs<Record::kFriend>(w, entries);
    case Record::kGroup: return WriteAs<Record::kGroup>(w, entries);
    case Record::kMemberList: return WriteAs<Record::kMemberList>(w, entries);
    case Record::kMemberInfo: return WriteAs<Record::kMemberInfo>(w, entries);
    case Record::kFriendRequest: return WriteAs<Record::kFriendRequest>(w, entries);
    case Record::kFeed: return WriteAs<Record::kFeed>(w, entries);
    case Record::kNoRecord: break;
  }
  return false;
}

// Builds both record replies, which differ in their head: a single record starts with the yes byte
// 1, a list with its 32-bit count. An empty list is just the count 0, and its entry type is still
// checked. For kRecord the caller must pass exactly one entry, since no count is written.
template <typename Entry>
GbkText RecordsReply(std::string_view function, const std::vector<Entry>& entries, Reply kind) {
  const HostFunction& f = Expect(function, {kind});
  PacketWriter w;
  w.Reset();
  if (kind == Reply::kRecord) {
    w.WriteU8(1);
  } else {
    w.WriteI32(static_cast<int32_t>(entries.size()));
  }
  if (!WriteEntries(w, f.record, entries)) Refuse(Shown(f) + " replies records of another type than these");
  return Hex(w);
}

// One entry of the layout's type, every field 0 or empty.
GbkText ZeroRecord(Record layout) {
  PacketWriter w;
  w.Reset();
  w.WriteU8(1);
  const auto zero = [&]<Record R>() {
    if constexpr (R != Record::kNoRecord) {
      WriteAs<R>(w, std::vector<typename RecordFields<R>::Entry>(1));
    }
  };
  switch (layout) {
    case Record::kFriend: zero.operator()<Record::kFriend>(); break;
    case Record::kGroup: zero.operator()<Record::kGroup>(); break;
    case Record::kMemberList: zero.operator()<Record::kMemberList>(); break;
    case Record::kMemberInfo: zero.operator()<Record::kMemberInfo>(); break;
    case Record::kFriendRequest: zero.operator()<Record::kFriendRequest>(); break;
    case Record::kFeed: zero.operator()<Record::kFeed>(); break;
    case Record::kNoRecord: break;
  }
  return Hex(w);
}

}  // namespace

// What a working host answers when the test gave no reply: every action
// succeeds, every list is empty, every number is 0 and every text empty.
// The table of docs/writing-a-plugin.md ("Default replies") lists the same.
GbkText TestHost::DefaultReply(const HostFunction& f) {
  switch (f.reply) {
    case Reply::kNone: return "";
    case Reply::kOk: return "01";                      // yes
    case Reply::kStatus: return "00";                  // status 0
    case Reply::kInt32: return "00 00 00 00";          // 0
    case Reply::kInt64: return "00 00 00 00 00 00 00 00";
    case Reply::kText: return "";                      // the empty text
    case Reply::kRawText: return "";
    case Reply::kSent: return "01 00 00 00 00 00 00 00 00";  // sent, numbers 0 and 0
    case Reply::kUpload: return "01";                  // uploaded, the empty text
    case Reply::kIdList: return "00 00 00 00";         // no entries
    case Reply::kRecordList: return "00 00 00 00";     // no entries
    case Reply::kRecord: return ZeroRecord(f.record);  // found, every field 0 or empty
  }
  return "";
}

namespace {

// ---- pushes ------------------------------------------------------------------

// The hex text of a push of `Record` from named fields, by the record's
// packet table (events/push_packet.h).
template <typename Record>
GbkText PushText(const char* push, TestHost::Fields fields) {
  PushPacket packet(kEventFieldList<Record>, push);
  for (const TestHost::Field& field : fields) {
    std::string error;
    const int at = packet.Find(field.name, error);
    if (at < 0) Refuse(error);
    const bool text = IsTextKind(packet.KindAt(at));
    if (text != field.is_text) Refuse(std::string(field.name) + " is a " + (text ? "text" : "number"));
    PacketValue value;
    value.number = field.number;
    value.text = field.text;
    packet.Give(at, std::move(value));
  }
  return BytesToHexText(packet.Packet());
}

// The push decoded as the shell decodes it, and handed to its handler.
template <typename Record>
Record Deliver(HostApi& api, PluginHandlers& handlers, const char* push, TestHost::Fields fields,
               void (PluginHandlers::*handler)(HostApi&, const Record&)) {
  const Record record = DecodeEvent<Record>(PushText<Record>(push, fields));
  (handlers.*handler)(api, record);
  return record;
}

// ---- the worker ---------------------------------------------------------------

// What a worker may still do after its stop request before the test host
// calls it a worker that keeps running: a few waits and status checks (a
// loop's last round), a pass's worth of host calls.
constexpr int kWaitsAfterStop = 10;
constexpr int kChecksAfterStop = 100;
constexpr int kCallsAfterStop = 100;

class DrivenWorker : public WorkerContext {
 public:
  DrivenWorker(HostApi& api, const std::function<bool(int, std::chrono::milliseconds)>& on_wait)
      : api_(api), on_wait_(on_wait), thread_(std::this_thread::get_id()) {}

  HostApi& Host() override { return api_; }
  bool StopRequested() override {
    if (stopped_) After(checks_, kChecksAfterStop, "StopRequested() checks");
    return stopped_;
  }
  bool Wait(std::chrono::milliseconds length) override {
    waits.push_back(length);
    if (stopped_) After(waits_after_, kWaitsAfterStop, "waits");
    if (!stopped_) stopped_ = !on_wait_(static_cast<int>(waits.size()) - 1, length);
    return !stopped_;
  }
  // A host call the worker made (on its own thread: other threads' calls are
  // not the worker's).
  void HostCall() {
    if (std::this_thread::get_id() == thread_ && stopped_) After(calls_, kCallsAfterStop, "host calls");
  }
  // The failure, should the worker have caught it and returned.
  const std::string& failure() const { return failure_; }

  std::vector<std::chrono::milliseconds> waits;

 private:
  void After(int& count, int bound, const char* what) {
    if (++count <= bound && failure_.empty()) return;
    if (failure_.empty()) {
      failure_ = "TestHost: the worker keeps running after its stop request: more than " + std::to_string(bound) +
                 " " + what + " after it (" + std::to_string(waits.size()) +
                 " waits in all). RunWorker must return soon after Wait returns false or StopRequested() "
                 "is true; the shell ends a worker thread that has not left 2 s after the stop, by force";
    }
    throw TestHost::WorkerKeptRunning(failure_);
  }

  HostApi& api_;
  const std::function<bool(int, std::chrono::milliseconds)>& on_wait_;
  const std::thread::id thread_;
  bool stopped_ = false;
  int waits_after_ = 0;
  int checks_ = 0;
  int calls_ = 0;
  std::string failure_;
};

}  // namespace

// ---- the stand-in host ---------------------------------------------------------

class TestHost::Endpoint : public HostEndpoint {
 public:
  GbkText Call(const HostRequest& request) override {
    TestHost::Call call = Decode(request);
    std::lock_guard lock(mutex_);
    const auto reply = replies_.find(&request.function);
    call.reply = reply != replies_.end() ? reply->second : DefaultReply(request.function);
    calls_.push_back(call);
    if (DrivenWorker* worker = worker_.load()) worker->HostCall();
    return call.reply;
  }

  // The worker RunWorker drives now (null: none).
  void Watch(DrivenWorker* worker) { worker_ = worker; }

  void SetReply(const HostFunction& f, GbkText reply) {
    std::lock_guard lock(mutex_);
    replies_[&f] = std::move(reply);
  }
  void ForgetReply(const HostFunction& f) {
    std::lock_guard lock(mutex_);
    replies_.erase(&f);
  }
  void ForgetReplies() {
    std::lock_guard lock(mutex_);
    replies_.clear();
  }
  // Returns a copy, so a test can walk through it while other threads go on adding calls.
  std::vector<TestHost::Call> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void ForgetCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::map<const HostFunction*, GbkText> replies_;
  std::vector<TestHost::Call> calls_;
  std::atomic<DrivenWorker*> worker_{nullptr};
};

const TestHost::Value* TestHost::Call::Find(std::string_view argument) const {
  for (const Argument& a : arguments) {
    if (a.name == argument) return &a.value;
  }
  return nullptr;
}

std::string TestHost::Call::NoArgument(std::string_view argument) const {
  std::string names;
  std::vector<std::string> known;
  for (const Argument& a : arguments) {
    names += " " + a.name;
    known.push_back(a.name);
  }
  return std::string(function ? Shown(*function) : GbkToUtf8(name)) + " has no argument " + std::string(argument) +
         DidYouMean(argument, known) + "; its arguments:" + (names.empty() ? " none" : names);
}

const TestHost::Value& TestHost::Call::operator[](std::string_view argument) const {
  if (const Value* v = Find(argument)) return *v;
  Refuse(NoArgument(argument));
}

std::string TestHost::Call::ToString() const {
  const std::string shown = RenderArguments(arguments, left_over);
  return GbkToUtf8(shown.empty() ? name : name + " " + shown);
}

TestHost::TestHost() : endpoint_(std::make_shared<Endpoint>()) {
  HostApiConnection::Connect(api_, MakeHostConnection(endpoint_));
}

TestHost::~TestHost() { HostApiConnection::Connect(api_, nullptr); }

// Host names are tried first, so a name found in both lookups means the host function.
const HostFunction* TestHost::FindFunction(std::string_view function) {
  const HostFunction* f = FindHostFunction(function);
  return f ? f : FindHostMethod(function);
}

void TestHost::ReplyOk(std::string_view function, bool ok) {
  endpoint_->SetReply(Expect(function, {Reply::kOk}), ok ? "01" : "00");
}

// The catalogue line, not the caller, decides the width: 5 becomes one, four or eight bytes.
// Ranges are checked before the casts, so 256 for a status is refused instead of wrapping to 0.
void TestHost::ReplyNumber(std::string_view function, int64_t number) {
  const HostFunction& f = Expect(function, {Reply::kStatus, Reply::kInt32, Reply::kInt64});
  PacketWriter w;
  w.Reset();
  if (f.reply == Reply::kStatus) {
    if (number < 0 || number > 255) Refuse(Shown(f) + " replies a status byte, 0 to 255");
    w.WriteU8(static_cast<uint32_t>(number));
  } else if (f.reply == Reply::kInt32) {
    if (number < INT32_MIN || number > INT32_MAX) Refuse(Shown(f) + " replies a 32-bit number");
    w.WriteI32(static_cast<int32_t>(number));
  } else {
    w.WriteI64(number);
  }
  endpoint_->SetReply(f, Hex(w));
}

void TestHost::ReplyText(std::string_view function, const GbkText& text) {
  const HostFunction& f = Expect(function, {Reply::kText, Reply::kRawText, Reply::kUpload});
  // Raw text is the one kind stored without hex encoding.
  if (f.reply == Reply::kRawText) return endpoint_->SetReply(f, text);
  PacketWriter w;
  w.Reset();
  // An upload's reply opens with a yes byte, the counterpart of the "00" from ReplyNo; the text
  // follows it.
  if (f.reply == Reply::kUpload) w.WriteU8(1);
  w.WriteTextTail(text);
  endpoint_->SetReply(f, Hex(w));
}

void TestHost::ReplySent(std::string_view function, int32_t number1, int32_t number2) {
  const HostFunction& f = Expect(function, {Reply::kSent});
  PacketWriter w;
  w.Reset();
  w.WriteU8(1);
  w.WriteI32(number1);
  w.WriteI32(number2);
  endpoint_->SetReply(f, Hex(w));
}

void TestHost::ReplyIds(std::string_view function, const std::vector<int64_t>& ids) {
  const HostFunction& f = Expect(function, {Reply::kIdList});
  PacketWriter w;
  w.Reset();
  w.WriteI64List(ids);
  endpoint_->SetReply(f, Hex(w));
}

// One overload per entry type; whether that type fits the function is only known at run time, in
// RecordsReply. SetReply runs once both arguments have succeeded, so a refusal changes nothing.
void TestHost::ReplyRecords(std::string_view function, const std::vector<FriendEntry>& entries) {
  endpoint_->SetReply(Function(function), RecordsReply(function, entries, Reply::kRecordList));
}
void TestHost::ReplyRecords(std::string_view function, const std::vector<GroupEntry>& entries) {
  endpoint_->SetReply(Function(function), RecordsReply(function, entries, Reply::kRecordList));
}
void TestHost::ReplyRecords(std::string_view function, const std::vector<MemberEntry>& entries) {
  endpoint_->SetReply(Function(function), RecordsReply(function, entries, Reply::kRecordList));
}
void TestHost::ReplyRecords(std::string_view function, const std::vector<FriendRequestEntry>& entries) {
  endpoint_->SetReply(Function(function), RecordsReply(function, entries, Reply::kRecordList));
}
void TestHost::ReplyRecords(std::string_view function, const std::vector<FeedEntry>& entries) {
  endpoint_->SetReply(Function(function), RecordsReply(function, entries, Reply::kRecordList));
}
void TestHost::ReplyRecord(std::string_view function, const GroupEntry& entry) {
  endpoint_->SetReply(Function(function), RecordsReply(function, std::vector<GroupEntry>{entry}, Reply::kRecord));
}
void TestHost::ReplyRecord(std::string_view function, const MemberEntry& entry) {
  endpoint_->SetReply(Function(function), RecordsReply(function, std::vector<MemberEntry>{entry}, Reply::kRecord));
}

// Limited to kinds whose reply starts with a yes or no byte; for a list, a lone 00 would be a
// broken count.
void TestHost::ReplyNo(std::string_view function) {
  endpoint_->SetReply(Expect(function, {Reply::kSent, Reply::kUpload, Reply::kRecord}), "00");
}

// Checks the name but neither the kind nor the text, which makes it the way to give a malformed
// reply.
void TestHost::ReplyRaw(std::string_view function, const GbkText& reply_text) {
  endpoint_->SetReply(Function(function), reply_text);
}

void TestHost::ReplyFailure(std::string_view function) { endpoint_->SetReply(Function(function), ""); }

void TestHost::ForgetReply(std::string_view function) { endpoint_->ForgetReply(Function(function)); }
void TestHost::ForgetReplies() { endpoint_->ForgetReplies(); }

std::vector<TestHost::Call> TestHost::Calls() const { return endpoint_->Calls(); }

std::vector<TestHost::Call> TestHost::CallsTo(std::string_view function) const {
  const HostFunction& f = Function(function);
  std::vector<Call> out;
  for (Call& c : endpoint_->Calls()) {
    // Moves out of the copy made by Calls(), so the recorded calls themselves stay whole.
    if (c.function == &f) out.push_back(std::move(c));
  }
  return out;
}

std::vector<GbkText> TestHost::Logs() const {
  std::vector<GbkText> out;
  // Depends on the catalogue keeping the method name OutputLog and its argument name "text";
  // renaming either makes this throw std::invalid_argument.
  for (const Call& c : CallsTo("OutputLog")) out.push_back(c.Text("text"));
  return out;
}

void TestHost::ForgetCalls() { endpoint_->ForgetCalls(); }

#define NEREVO_TEST_HOST_RECORD_PUSH(ordinal, Name, entry, Record)         \
  Record TestHost::Push##Name(PluginHandlers& handlers, Fields fields) { \
    return Deliver(api_, handlers, "Push" #Name, fields, &PluginHandlers::On##Name);   \
  }
#define NEREVO_TEST_HOST_PACKET_PUSH(ordinal, Name, entry)                          \
  bool TestHost::Push##Name(PluginHandlers& handlers, const ByteBuffer& packet) { \
    if (!handlers.Wants##Name##s()) return false;                                 \
    handlers.On##Name(api_, packet);                                              \
    return true;                                                                  \
  }
NEREVO_EVENT_PUSHES(NEREVO_TEST_HOST_RECORD_PUSH, NEREVO_TEST_HOST_PACKET_PUSH)
#undef NEREVO_TEST_HOST_RECORD_PUSH
#undef NEREVO_TEST_HOST_PACKET_PUSH

std::vector<std::chrono::milliseconds> TestHost::RunWorker(
    PluginHandlers& handlers, const std::function<bool(int, std::chrono::milliseconds)>& on_wait) {
  if (!handlers.HasWorker()) {
    throw std::logic_error("TestHost: HasWorker() is false, so the shell never starts this worker");
  }
  DrivenWorker worker(api_, on_wait);
  struct Watching {
    Endpoint& endpoint;
    ~Watching() { endpoint.Watch(nullptr); }
  } watching{*endpoint_};
  endpoint_->Watch(&worker);
  handlers.RunWorker(worker);
  // Caught by the worker itself, it still fails the test.
  if (!worker.failure().empty()) throw WorkerKeptRunning(worker.failure());
  return worker.waits;
}

std::vector<std::chrono::milliseconds> TestHost::RunWorker(PluginHandlers& handlers, int waits) {
  // With waits = 2, indexes 0 and 1 pass and index 2 is the stop, so a worker that returns at once
  // then yields three lengths. With 0, the very first wait is the stop.
  return RunWorker(handlers, [waits](int index, std::chrono::milliseconds) { return index < waits; });
}
