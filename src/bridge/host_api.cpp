// Every HostApi method is one line: its catalogue slot, its arguments in
// packet order and, for the reply kinds that fill something, the output. The
// templates below check at compile time that the arguments fit the slot's
// packet items and the output fits its reply kind, then hand everything to one
// shared procedure (Exchange) and one reader per reply kind.
#include "bridge/host_api.h"

#include <array>
#include <cstdio>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bridge/host_call.h"
#include "bridge/host_catalogue.h"
#include "bridge/host_connection.h"
#include "bridge/packet_reader.h"
#include "bridge/packet_writer.h"

namespace {

// ---- arguments ---------------------------------------------------------------

// Whether an argument of C++ type T fills a packet item of `kind`.
template <typename T> constexpr bool Fills(WireKind) { return false; }
template <> constexpr bool Fills<int64_t>(WireKind kind) { return kind == WireKind::kI64; }
template <> constexpr bool Fills<int32_t>(WireKind kind) { return kind == WireKind::kI32; }
template <> constexpr bool Fills<bool>(WireKind kind) { return kind == WireKind::kBool8; }
template <> constexpr bool Fills<GbkText>(WireKind kind) { return IsTextKind(kind); }
template <> constexpr bool Fills<ByteBuffer>(WireKind kind) {
  return kind == WireKind::kBytes32 || kind == WireKind::kMemRef;
}
template <> constexpr bool Fills<std::vector<int64_t>>(WireKind kind) { return kind == WireKind::kI64List; }
template <> constexpr bool Fills<std::vector<CollectionEntry>>(WireKind kind) { return kind == WireKind::kCollection; }

template <int Slot, typename... Args>
constexpr bool ArgumentsFit() {
  constexpr const Items& items = HostFunctionAt(Slot).items;
  if (static_cast<int>(sizeof...(Args)) != items.count) return false;
  int i = 0;
  return (Fills<Args>(items.item[i++]) && ...);
}

// One argument, type-erased; the packet item says how to read it.
struct Arg {
  // Holds integers and bools; the other types go through `ref`. Nothing records which of the two
  // is in use: the match that ArgumentsFit proves between item and argument is what makes Append
  // read the right one.
  int64_t number = 0;
  // Borrowed, never owned. It points at the argument the API method was given, so an Arg must not
  // outlive that method's statement.
  const void* ref = nullptr;
  // Both integer widths are kept as 64 bits here. Append narrows again for a kI32 item, which
  // loses nothing because that value came from an int32_t.
  Arg(int64_t v) : number(v) {}
  Arg(int32_t v) : number(v) {}
  Arg(bool v) : number(v ? 1 : 0) {}
  Arg(const GbkText& v) : ref(&v) {}
  Arg(const ByteBuffer& v) : ref(&v) {}
  Arg(const std::vector<int64_t>& v) : ref(&v) {}
  Arg(const std::vector<CollectionEntry>& v) : ref(&v) {}
  // The cast is unchecked: valid only for an Arg built from a GbkText. One built from a number has
  // a null `ref`. The same holds for bytes() and ByteBuffer.
  const GbkText& text() const { return *static_cast<const GbkText*>(ref); }
  const ByteBuffer& bytes() const { return *static_cast<const ByteBuffer*>(ref); }
};

void Append(PacketWriter& writer, WireKind item, const Arg& arg) {
  switch (item) {
    case WireKind::kI64: writer.WriteI64(arg.number); break;
    case WireKind::kI32: writer.WriteI32(static_cast<int32_t>(arg.number)); break;
    case WireKind::kBool8: writer.WriteBool8(arg.number != 0); break;
    case WireKind::kText32: writer.WriteText32(arg.text()); break;
    case WireKind::kTextTail: writer.WriteTextTail(arg.text()); break;
    case WireKind::kBytes32: writer.WriteBytes32(arg.bytes()); break;
    case WireKind::kMemRef: writer.WriteMemRef(arg.bytes()); break;
    case WireKind::kI64List: writer.WriteI64List(*static_cast<const std::vector<int64_t>*>(arg.ref)); break;
    case WireKind::kCollection: {
      const auto& entries = *static_cast<const std::vector<CollectionEntry>*>(arg.ref);
      // The whole item or none of it: a count must never promise entries
      // that a failed growth left out.
      if (!writer.EnsureRoom(4 + 12 * static_cast<int64_t>(entries.size()))) break;
      writer.WriteI32(static_cast<int32_t>(entries.size()));
      for (const CollectionEntry& e : entries) {
        writer.WriteI64(e.id);
        // Whole units to hundredths, wrapping like the 32-bit item it fills.
        writer.WriteI32(static_cast<int32_t>(static_cast<uint32_t>(e.amount) * 100u));
      }
      break;
    }
    case WireKind::kI16:
    case WireKind::kBytesTail: break;  // no host function takes these
  }
}

// ---- the shared procedure ----------------------------------------------------

// The connection one call runs on, from its start to its end (null: none).
using SharedConnection = std::shared_ptr<const HostConnection>;

// A call to a stand-in host: the packet, and the buffers its memref items
// point at. Out of line, so the host's own call path stays as it was.
[[gnu::noinline]] GbkText CallEndpoint(HostEndpoint& endpoint, const HostFunction& function,
                                       const PacketWriter& writer, const Arg* args) {
  const ByteBuffer* referenced[Items::kMax] = {};
  int count = 0;
  for (int i = 0; i < function.items.count; ++i) {
    if (function.items.item[i] == WireKind::kMemRef) referenced[count++] = &args[i].bytes();
  }
  return endpoint.Call({function, writer.Data(), static_cast<size_t>(writer.Length()), referenced, count});
}

// Builds the packet of `function` from `args` (one per item), calls the host
// function and returns its reply text.
GbkText Exchange(const SharedConnection& host, const HostFunction& function, const Arg* args) {
  // Without a connection no packet is built and the reply is empty text. The caller's reply reader
  // still runs, over that empty reply.
  if (!host) return {};
  PacketWriter writer;
  writer.Reset();
  // Reads items.count entries of `args` with no check of its own; the template overload below has
  // already proved that the list is that long.
  for (int i = 0; i < function.items.count; ++i) Append(writer, function.items.item[i], args[i]);
  // An endpoint takes precedence over the real host: when one is set, neither InvokeHost nor
  // InvokeHostByAddress is reached, whatever the function's form.
  if (host->endpoint) [[unlikely]] return CallEndpoint(*host->endpoint, function, writer, args);
  const auto size = static_cast<size_t>(writer.Length());
  // Only kByAddress takes the other route. Any other form, kEmptyShortcut included, goes through
  // InvokeHost.
  return function.form == Form::kByAddress ? InvokeHostByAddress(*host, function.name, writer.Data(), size)
                                           : InvokeHost(*host, function.name, writer.Data(), size);
}

// The typed front of the procedure above. It checks the arguments while their types are known,
// then erases them into a list, so the building and calling code exists once and not once per
// slot.
template <int Slot, typename... Args>
GbkText Exchange(const SharedConnection& host, const Args&... args) {
  static_assert(ArgumentsFit<Slot, Args...>(), "the arguments do not fit the slot's packet items");
  // The extra zero gives a slot without arguments a non-empty array. For DeleteFriend the list is
  // {a, f, 0}; the slot has two items, so the zero is not read. The Args point at the caller's
  // objects, which live until the call has returned.
  const std::array<Arg, sizeof...(Args) + 1> list = {Arg(args)..., Arg(int64_t{0})};
  return Exchange(host, HostFunctionAt(Slot), list.data());
}

// ---- replies -----------------------------------------------------------------

// A fresh reader over the decoded reply.
struct ReplyReader {
  PacketReader reader;
  // RunInto passes a temporary reply that is destroyed at the end of the declaration, so after
  // LoadHex the reader must hold its own decoded bytes and not refer to the text.
  explicit ReplyReader(const GbkText& reply) { reader.LoadHex(reply); }
};

// One entry, field by field in the layout's reply order; an id list's
// element is one i64.
template <Record R, size_t I, typename Entry>
void ReadField(PacketReader& r, Entry& e) {
  constexpr const auto& f = std::get<I>(RecordFields<R>::fields);
  using Member = typename std::remove_cvref_t<decltype(f)>::member_type;
  // The type of the struct member chooses the read, so changing a member from int32_t to int64_t
  // also changes how many bytes are consumed and shifts every field after it.
  if constexpr (std::is_same_v<Member, int64_t>) {
    e.*f.member = r.ReadI64();
  } else if constexpr (std::is_same_v<Member, int32_t>) {
    e.*f.member = r.ReadI32();
  } else if constexpr (f.when_empty == nullptr) {
    e.*f.member = r.ReadText32();
  } else {
    // The length is read separately so that zero can be told apart: the field then gets the
    // layout's when_empty text. Any other length goes to ReadText, which continues right behind
    // the length.
    const int32_t n = r.ReadI32();
    e.*f.member = n != 0 ? r.ReadText(n) : GbkText(f.when_empty);
  }
}

// Reads one entry at the reader's current position and leaves the reader at the start of the next,
// which is what lets ReadList call it in a loop.
template <Record R, typename Entry>
void ReadEntry(PacketReader& r, Entry& e) {
  if constexpr (R == Record::kNoRecord) {
    e = r.ReadI64();
  } else {
    // Expands to one ReadField call per field. A fold over the comma operator runs left to right,
    // and the reader depends on that: with three fields, field 0 must be consumed before 1, and 1
    // before 2.
    [&]<size_t... I>(std::index_sequence<I...>) {
      (ReadField<R, I>(r, e), ...);
    }(std::make_index_sequence<std::tuple_size_v<decltype(RecordFields<R>::fields)>>());
  }
}

template <Record R> struct EntryFor { using type = typename RecordFields<R>::Entry; };
// Keeps RecordFields from being asked for a layout when the list holds plain ids.
template <> struct EntryFor<Record::kNoRecord> { using type = int64_t; };

// i32 count, then the entries; see the header for the bound on the count.
template <Record R, typename Entry>
int32_t ReadList(const GbkText& reply, std::vector<Entry>& out) {
  ReplyReader reply_reader(reply);
  PacketReader& r = reply_reader.reader;
  // ReadI32 has already moved the reader past the count when BoundedCount runs. A count of zero or
  // below gives no pass of the loop and a result of 0.
  const int32_t count = r.BoundedCount(r.ReadI32(), SmallestEntry(R));
  for (int32_t i = 0; i < count; ++i) {
    // A new value-initialized entry for each pass, so no field carries over from the entry before,
    // which has been moved from.
    Entry entry{};
    ReadEntry<R>(r, entry);
    out.push_back(std::move(entry));
  }
  // Equals the number of entries read only because RunInto empties `out` first; elements already
  // in the list would be counted too.
  return static_cast<int32_t>(out.size());
}

// The C++ element type that belongs to the slot's record in the catalogue. RunInto compares the
// caller's output with it, so a list of the wrong entry type does not compile.
template <int Slot> using EntryOf = typename EntryFor<HostFunctionAt(Slot).record>::type;

// The two numbers of a send; either place may be absent.
struct SentNumbers {
  // Null means the caller does not want this number. It is still read from the reply, so that the
  // second one is found in its place.
  int32_t* first;
  int32_t* second;
};

// A result that converts only to its own type, so that a method declared
// with another result type than its reply kind gives does not compile.
template <typename T>
struct Exactly {
  T value;
  // U is deduced from the type the result is returned as, and the constraint then demands that it
  // be T itself. A method declared bool over a reply kind that gives int32_t has no conversion to
  // use, where a plain int32_t would have turned into bool silently.
  template <typename U>
    requires std::is_same_v<U, T>
  operator U() && {
    return std::move(value);
  }
};
// Lets Exactly{x} find T from its operand. The guide takes T by value, which drops const:
// Exactly{reply} with a const GbkText gives Exactly<GbkText>, the type the methods return.
template <typename T>
Exactly(T) -> Exactly<T>;

// Methods whose result is the reply itself: the result type follows from the
// reply kind.
template <int Slot, typename... Args>
auto Run(const SharedConnection& host, const Args&... args) {
  // Being constexpr lets `f.reply` steer the if constexpr chain below. One branch is compiled per
  // slot, so the deduced return type can differ from slot to slot.
  constexpr const HostFunction& f = HostFunctionAt(Slot);
  const GbkText reply = Exchange<Slot>(host, args...);
  if constexpr (f.reply == Reply::kNone) {
    return;
  } else if constexpr (f.reply == Reply::kRawText) {
    // The reply text is handed back as it came, without the hex decoding the other kinds go
    // through.
    return Exactly{reply};
  } else {
    const bool shortcut = f.form == Form::kEmptyShortcut && reply.empty();
    ReplyReader reply_reader(shortcut ? GbkText() : reply);
    PacketReader& r = reply_reader.reader;
    if constexpr (f.reply == Reply::kOk) {
      // Exactly 1 is success; any other byte, such as 2, gives false. The kUpload kind below
      // differs: there any non-zero byte counts.
      return Exactly{r.ReadU8() == 1};
    } else if constexpr (f.reply == Reply::kStatus) {
      // The cast is needed, not cosmetic: Exactly converts to its own type alone, so an unwidened
      // byte could not be returned from a method declared int32_t.
      return Exactly{static_cast<int32_t>(r.ReadU8())};
    } else if constexpr (f.reply == Reply::kInt32) {
      return Exactly{static_cast<int32_t>(r.ReadI32())};
    } else if constexpr (f.reply == Reply::kInt64) {
      return Exactly{static_cast<int64_t>(r.ReadI64())};
    } else if constexpr (f.reply == Reply::kText) {
      return Exactly{r.ReadTextTail()};
    } else if constexpr (f.reply == Reply::kUpload) {
      // The leading byte decides whether text follows. On zero the rest of the reply is ignored
      // and the result is empty text.
      return Exactly{r.ReadU8() != 0 ? r.ReadTextTail() : GbkText()};
    } else {
      // The condition depends on Slot, so it is judged only when this branch is compiled for a
      // slot. It then fails, since slots are not negative.
      static_assert(Slot < 0, "this reply kind fills an output: use RunInto");
    }
  }
}

// Methods that fill an output: a list, a record or the two numbers of a send.
template <int Slot, typename Output, typename... Args>
auto RunInto(const SharedConnection& host, Output&& out, const Args&... args) {
  constexpr const HostFunction& f = HostFunctionAt(Slot);
  using Out = std::remove_cvref_t<Output>;
  if constexpr (f.reply == Reply::kIdList || f.reply == Reply::kRecordList) {
    static_assert(std::is_same_v<Out, std::vector<EntryOf<Slot>>>, "wrong list type for this slot");
    // A call without a connection, or one with an empty reply, therefore does not leave the
    // entries of an earlier call in the list.
    out.clear();  // before the call
    return Exactly{ReadList<f.record>(Exchange<Slot>(host, args...), out)};
  } else if constexpr (f.reply == Reply::kRecord) {
    static_assert(std::is_same_v<Out, EntryOf<Slot>>, "wrong record type for this slot");
    ReplyReader reply_reader(Exchange<Slot>(host, args...));
    PacketReader& r = reply_reader.reader;
    // A zero byte means no record follows, and `out` keeps what it held. Callers have to look at
    // the result before they use the record.
    if (r.ReadU8() == 0) return Exactly{false};
    ReadEntry<f.record>(r, out);
    return Exactly{true};
  } else {
    // Also rejects the kinds that belong to Run: a kOk slot used here does not compile.
    static_assert(f.reply == Reply::kSent && std::is_same_v<Out, SentNumbers>, "wrong output for this slot");
    ReplyReader reply_reader(Exchange<Slot>(host, args...));
    PacketReader& r = reply_reader.reader;
    // On anything but 1 neither number is written, so the caller's variables keep their old values
    // and mean nothing until the result has been checked.
    if (r.ReadU8() != 1) return Exactly{false};
    // Both numbers are read before either is stored. With a null first pointer and a valid second
    // one, the first number is consumed and dropped and the second still lands in the right
    // variable.
    const int32_t first = r.ReadI32();
    const int32_t second = r.ReadI32();
    if (out.first) *out.first = first;
    if (out.second) *out.second = second;
    return Exactly{true};
  }
}

}  // namespace

// Each method takes one connection (connection_.load()), which lives to the
// end of its statement, the reply's reading included. Arguments are passed in packet
// order, which is the argument order for every method but OutputLog.

void HostApi::OutputLog(const GbkText& message, int32_t number) { Run<2>(connection_.load(), number, message); }
GbkText HostApi::UinToUid(int64_t n) { return Run<3>(connection_.load(), n); }
int64_t HostApi::UidToUin(const GbkText& uid) { return Run<4>(connection_.load(), uid); }
GbkText HostApi::CachedNickname(int64_t n) { return Run<5>(connection_.load(), n); }
GbkText HostApi::CachedGroupName(int64_t g) { return Run<6>(connection_.load(), g); }
bool HostApi::HandleFriendRequest(int64_t a, int64_t r, int64_t n) { return Run<7>(connection_.load(), a, r, n); }
bool HostApi::DeleteFriend(int64_t a, int64_t f) { return Run<8>(connection_.load(), a, f); }
bool HostApi::LikeFriendCard(int64_t a, int64_t f, int32_t n) { return Run<9>(connection_.load(), a, f, n); }
bool HostApi::SetFriendSpecialCare(int64_t a, int64_t f, bool on) { return Run<10>(connection_.load(), a, f, on); }
bool HostApi::SetFriendDoNotDisturb(int64_t a, int64_t f, bool on) { return Run<11>(connection_.load(), a, f, on); }
bool HostApi::LeaveGroup(int64_t a, int64_t g) { return Run<12>(connection_.load(), a, g); }
bool HostApi::InviteToGroup(int64_t a, int64_t g, const std::vector<int64_t>& ids) {
  return Run<13>(connection_.load(), a, g, ids);
}
bool HostApi::RemoveGroupMembers(int64_t a, int64_t g, const std::vector<int64_t>& ids) {
  return Run<14>(connection_.load(), a, g, ids);
}
bool HostApi::HandleGroupRequest(int64_t a, int32_t n1, int32_t n2, int64_t n3, int64_t n4, int64_t n5, int32_t n6,
                                 const GbkText& reason, bool flag) {
  return Run<15>(connection_.load(), a, n1, n2, n3, n4, n5, n6, reason, flag);
}
bool HostApi::HandleGroupRequest(int64_t a, int32_t n1, int32_t n2, int64_t n3, int64_t n4, int64_t n5, int32_t n6,
                                 bool flag) {
  return Run<15>(connection_.load(), a, n1, n2, n3, n4, n5, n6, GbkText(), flag);
}
bool HostApi::HandleGroupRequestFiltered(int64_t a, int32_t n1, int32_t n2, int64_t n3, int64_t n4, int64_t n5,
                                         int32_t n6, const GbkText& reason, bool flag) {
  return Run<16>(connection_.load(), a, n1, n2, n3, n4, n5, n6, reason, flag);
}
bool HostApi::HandleGroupRequestFiltered(int64_t a, int32_t n1, int32_t n2, int64_t n3, int64_t n4, int64_t n5,
                                         int32_t n6, bool flag) {
  return Run<16>(connection_.load(), a, n1, n2, n3, n4, n5, n6, GbkText(), flag);
}
GbkText HostApi::GroupOfflineFileLink(int64_t a, int64_t g, int32_t n, const GbkText& t) {
  return Run<17>(connection_.load(), a, g, n, t);
}
int32_t HostApi::GetAbnormalGroupMembers(int64_t a, int64_t g, std::vector<int64_t>& out) {
  return RunInto<18>(connection_.load(), out, a, g);
}
int32_t HostApi::GetGroupMembers(int64_t a, int64_t g, std::vector<MemberEntry>& out) {
  return RunInto<19>(connection_.load(), out, a, g);
}
bool HostApi::SetGroupName(int64_t a, int64_t g, const GbkText& t) { return Run<20>(connection_.load(), a, g, t); }
bool HostApi::SetGroupRemark(int64_t a, int64_t g, const GbkText& t) { return Run<21>(connection_.load(), a, g, t); }
bool HostApi::SendGroupMessage(int64_t a, int64_t g, const GbkText& m, int32_t* n1, int32_t* n2) {
  return RunInto<22>(connection_.load(), SentNumbers{n1, n2}, a, g, m);
}
bool HostApi::SendTempMessage(int64_t a, int64_t g, int64_t member, const GbkText& m, int32_t* n1, int32_t* n2) {
  return RunInto<23>(connection_.load(), SentNumbers{n1, n2}, a, g, member, m);
}
bool HostApi::SendFriendMessage(int64_t a, int64_t f, const GbkText& m, int32_t* n1, int32_t* n2) {
  return RunInto<24>(connection_.load(), SentNumbers{n1, n2}, a, f, m);
}
GbkText HostApi::GetCookies(int64_t a, const GbkText& t) { return Run<25>(connection_.load(), a, t); }
bool HostApi::SetGroupMuteAll(int64_t a, int64_t g, bool on) { return Run<26>(connection_.load(), a, g, on); }
bool HostApi::LimitGroupPostRate(int64_t a, int64_t g, int32_t n) { return Run<27>(connection_.load(), a, g, n); }
void HostApi::SetMemberCard(int64_t a, int64_t g, int64_t m, const GbkText& t) { Run<28>(connection_.load(), a, g, m, t); }
bool HostApi::SetGroupAdmin(int64_t a, int64_t g, int64_t m, bool on) { return Run<29>(connection_.load(), a, g, m, on); }
bool HostApi::GroupCheckIn(int64_t a, int64_t g) { return Run<30>(connection_.load(), a, g); }
GbkText HostApi::GetFrameworkAccounts() { return Run<31>(connection_.load()); }
GbkText HostApi::GetClientKey(int64_t a) { return Run<32>(connection_.load(), a); }
bool HostApi::MuteGroupMember(int64_t a, int64_t g, int64_t m, int32_t s) { return Run<33>(connection_.load(), a, g, m, s); }
int32_t HostApi::GetFriendList(int64_t a, std::vector<FriendEntry>& out) { return RunInto<34>(connection_.load(), out, a); }
int32_t HostApi::GetGroupList(int64_t a, std::vector<GroupEntry>& out) { return RunInto<35>(connection_.load(), out, a); }
int32_t HostApi::GetGroupAdmins(int64_t a, int64_t g, std::vector<int64_t>& out) {
  return RunInto<36>(connection_.load(), out, a, g);
}
bool HostApi::RecallGroupMessage(int64_t a, int64_t g, int32_t n1, int32_t n2) {
  return Run<37>(connection_.load(), a, g, n1, n2);
}
bool HostApi::SetMemberTitle(int64_t a, int64_t g, int64_t m, const GbkText& t) {
  return Run<38>(connection_.load(), a, g, m, t);
}
GbkText HostApi::FetchLoginQrCode() { return Run<39>(connection_.load()); }
GbkText HostApi::QueryLoginQrCode(int32_t n) { return Run<40>(connection_.load(), n); }
bool HostApi::GetGroupMember(int64_t a, int64_t g, int64_t m, MemberEntry& out) {
  return RunInto<41>(connection_.load(), out, a, g, m);
}
GbkText HostApi::GetStrangerNickname(int64_t a, int64_t s) { return Run<42>(connection_.load(), a, s); }
int32_t HostApi::GetStrangerLevel(int64_t a, int64_t s) { return Run<43>(connection_.load(), a, s); }
bool HostApi::AddPasswordAccount(int64_t a, const GbkText& p, int32_t n) { return Run<44>(connection_.load(), a, p, n); }
int32_t HostApi::PasswordLogin(int64_t a) { return Run<45>(connection_.load(), a); }
GbkText HostApi::GetSliderLinkOfficial(int64_t a) { return Run<46>(connection_.load(), a); }
int32_t HostApi::SubmitSliderTicket(int64_t a, const GbkText& t) { return Run<47>(connection_.load(), a, t); }
GbkText HostApi::GetSliderLinkProxy(int64_t a) { return Run<48>(connection_.load(), a); }
GbkText HostApi::GetSliderTicketProxy(int64_t a) { return Run<49>(connection_.load(), a); }
bool HostApi::SendDeviceLockCode(int64_t a) { return Run<50>(connection_.load(), a); }
bool HostApi::SubmitDeviceLockCode(int64_t a, const GbkText& c) { return Run<51>(connection_.load(), a, c); }
bool HostApi::GetGroupInfo(int64_t a, int64_t g, GroupEntry& out) { return RunInto<52>(connection_.load(), out, a, g); }
GbkText HostApi::GetFrameworkName() { return Run<53>(connection_.load()); }
GbkText HostApi::GetFrameworkVersion() { return Run<54>(connection_.load()); }
GbkText HostApi::PublishGroupNotice(int64_t a, int64_t g, const GbkText& c, bool o1, bool o2, bool o3, bool o4,
                                   bool o5) {
  return Run<55>(connection_.load(), a, g, c, o1, o2, o3, o4, o5);
}
GbkText HostApi::PublishStatusPost(int64_t a, const GbkText& c, bool o1, bool o2) {
  return Run<56>(connection_.load(), a, c, o1, o2);
}
void HostApi::SetFriendRemark(int64_t a, int64_t f, const GbkText& t) { Run<57>(connection_.load(), a, f, t); }
void HostApi::PublishSignature(int64_t a, const GbkText& t, int32_t n) { Run<58>(connection_.load(), a, t, n); }
bool HostApi::ShareMusicToGroup(int64_t a, int64_t g, int32_t k, const GbkText& t1, const GbkText& t2,
                                const GbkText& t3, const GbkText& t4, const GbkText& t5) {
  return Run<59>(connection_.load(), a, g, k, t1, t2, t3, t4, t5);
}
bool HostApi::ShareMusicToFriend(int64_t a, int64_t f, int32_t k, const GbkText& t1, const GbkText& t2,
                                 const GbkText& t3, const GbkText& t4, const GbkText& t5) {
  return Run<60>(connection_.load(), a, f, k, t1, t2, t3, t4, t5);
}
bool HostApi::SetGroupNotifyMode(int64_t a, int64_t g, int32_t m) { return Run<61>(connection_.load(), a, g, m); }
int32_t HostApi::GetFriendRequestsFiltered(int64_t a, std::vector<FriendRequestEntry>& out) {
  return RunInto<62>(connection_.load(), out, a);
}
bool HostApi::HandleFriendRequestFiltered(int64_t a, int64_t r) { return Run<63>(connection_.load(), a, r); }
bool HostApi::SetNickname(int64_t a, const GbkText& t) { return Run<64>(connection_.load(), a, t); }
int32_t HostApi::GetLatestFeeds(int64_t a, std::vector<FeedEntry>& out) { return RunInto<65>(connection_.load(), out, a); }
void HostApi::LikeFriendPost(int64_t a, int64_t f, const GbkText& t, bool on) { Run<66>(connection_.load(), a, f, t, on); }
bool HostApi::PokeFriend(int64_t a, int64_t f) { return Run<67>(connection_.load(), a, f); }
bool HostApi::PokeGroupMember(int64_t a, int64_t g, int64_t m) { return Run<68>(connection_.load(), a, g, m); }
int32_t HostApi::GroupLuckyDrawsLeft(int64_t a, int64_t g) { return Run<69>(connection_.load(), a, g); }
int32_t HostApi::FriendLuckyDrawsLeft(int64_t a, int64_t f) { return Run<70>(connection_.load(), a, f); }
bool HostApi::DrawGroupLuckyCharacter(int64_t a, int64_t g) { return Run<71>(connection_.load(), a, g); }
bool HostApi::DrawFriendLuckyCharacter(int64_t a, int64_t f) { return Run<72>(connection_.load(), a, f); }
bool HostApi::GroupAiVoiceChat(int64_t a, int64_t g, const GbkText& t1, const GbkText& t2) {
  return Run<73>(connection_.load(), a, g, t1, t2);
}
GbkText HostApi::StartQrAssistedLogin(int64_t a) { return Run<74>(connection_.load(), a); }
int32_t HostApi::QrAssistedLoginHeartbeat(int64_t a, const GbkText& t) { return Run<75>(connection_.load(), a, t); }
GbkText HostApi::ClaimGroupRedPacket(int64_t a, int64_t g, int64_t n, const GbkText& t1, const GbkText& t2,
                                     const GbkText& t3) {
  return Run<76>(connection_.load(), a, g, n, t1, t2, t3);
}
GbkText HostApi::SendFunctionPacket(int64_t a, int32_t n1, const GbkText& t, const ByteBuffer& b, int32_t n2) {
  return Run<77>(connection_.load(), a, n1, t, b, n2);
}
bool HostApi::CanLoginAgain(int64_t a) { return Run<78>(connection_.load(), a); }
bool HostApi::BringOnline(int64_t a) { return Run<79>(connection_.load(), a); }
bool HostApi::TakeOffline(int64_t a) { return Run<80>(connection_.load(), a); }
bool HostApi::RemoveAccount(int64_t a) { return Run<81>(connection_.load(), a); }
GbkText HostApi::UploadGroupPicture(int64_t a, int64_t g, int32_t k, const ByteBuffer& b) {
  return Run<82>(connection_.load(), a, g, k, b);
}
GbkText HostApi::UploadFriendPicture(int64_t a, int64_t f, int32_t k, const ByteBuffer& b) {
  return Run<83>(connection_.load(), a, f, k, b);
}
GbkText HostApi::UploadGroupVideo(int64_t a, int64_t g, const ByteBuffer& b) { return Run<84>(connection_.load(), a, g, b); }
GbkText HostApi::UploadFriendVideo(int64_t a, int64_t f, const ByteBuffer& b) { return Run<85>(connection_.load(), a, f, b); }
GbkText HostApi::UploadFriendVoice(int64_t a, int64_t f, const ByteBuffer& b, bool flag) {
  return Run<86>(connection_.load(), a, f, b, flag);
}
GbkText HostApi::UploadGroupVoice(int64_t a, int64_t g, const ByteBuffer& b, int32_t k, bool flag) {
  return Run<87>(connection_.load(), a, g, b, k, flag);
}
GbkText HostApi::CollectGroupPayments(int64_t a, int64_t g, const GbkText& t, const std::vector<CollectionEntry>& e) {
  return Run<88>(connection_.load(), a, g, t, e);
}
GbkText HostApi::GroupVoiceLink(int64_t a, int64_t g, const GbkText& t) { return Run<89>(connection_.load(), a, g, t); }
GbkText HostApi::FriendVoiceLink(int64_t a, int64_t f, const GbkText& t) { return Run<90>(connection_.load(), a, f, t); }
GbkText HostApi::GroupShortVideoLink(int64_t a, int64_t g, const GbkText& t) { return Run<91>(connection_.load(), a, g, t); }
GbkText HostApi::FriendShortVideoLink(int64_t a, int64_t f, const GbkText& t) { return Run<92>(connection_.load(), a, f, t); }
bool HostApi::SendGroupCard(int64_t a, int64_t g, const GbkText& c, int32_t* n1, int32_t* n2) {
  return RunInto<93>(connection_.load(), SentNumbers{n1, n2}, a, g, c);
}
GbkText HostApi::GetGroupShareCard(int64_t a, int64_t g) { return Run<94>(connection_.load(), a, g); }
bool HostApi::ReactToGroupMessage(int64_t a, int64_t g, int32_t n1, int32_t n2, bool on) {
  return Run<95>(connection_.load(), a, g, n1, n2, on);
}
GbkText HostApi::UploadVerificationParams1(int64_t a, const GbkText& t1, const GbkText& t2) {
  return Run<96>(connection_.load(), a, t1, t2);
}
GbkText HostApi::UploadVerificationParams2(int64_t a, const GbkText& t1, const GbkText& t2, const GbkText& t3) {
  return Run<97>(connection_.load(), a, t1, t2, t3);
}
GbkText HostApi::ConfirmVerificationSmsSent(int64_t a) { return Run<98>(connection_.load(), a); }
bool HostApi::SendGroupOfflineFile(int64_t a, int64_t g, const ByteBuffer& b, const GbkText& t) {
  return Run<99>(connection_.load(), a, g, b, t);
}
bool HostApi::SendFriendOfflineFile(int64_t a, int64_t f, const ByteBuffer& b, const GbkText& t) {
  return Run<100>(connection_.load(), a, f, b, t);
}
bool HostApi::UpdateAvatar(int64_t a, const ByteBuffer& b) { return Run<101>(connection_.load(), a, b); }
bool HostApi::UpdateGroupAvatar(int64_t a, int64_t g, const ByteBuffer& b) { return Run<102>(connection_.load(), a, g, b); }
GbkText HostApi::GetLevelAcceleration(int64_t a) { return Run<103>(connection_.load(), a); }

// Formats a count of hundredths as a decimal: 1250 gives "12.50", 1200 gives "12" and -5 gives
// "-0.05".
std::string HundredthsText(int32_t hundredths) {
  // Widened before the sign is removed, because negating the smallest int32_t would overflow. In
  // 64 bits, -2147483648 becomes 2147483648 and prints as "-21474836.48".
  const int64_t v = hundredths;
  const int64_t magnitude = v < 0 ? -v : v;
  // The sign is written on its own because integer division would lose it for small values: -5 /
  // 100 is 0, which prints without a minus.
  std::string out = v < 0 ? "-" : "";
  out += std::to_string(magnitude / 100);
  // Whole amounts get no fraction at all; otherwise both digits are kept, so 1250 ends in ".50"
  // and not ".5".
  if (magnitude % 100 != 0) {
    char cents[8];
    // The zero padding matters for a remainder below 10: 1205 leaves 5, which must print as ".05".
    // The longest result is a point, two digits and the terminator, 4 of the 8 bytes.
    snprintf(cents, sizeof cents, ".%02d", static_cast<int>(magnitude % 100));
    out += cents;
  }
  return out;
}
