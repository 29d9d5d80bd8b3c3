#include "simulated_host.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "bridge/hex_text.h"
#include "bridge/host_catalogue.h"
#include "table/hash_table.h"

namespace hostsim {
namespace {

// Entries: host functions of both conventions and both forms. Entry N of each
// kind answers as the function bound to N.
constexpr int kEntries = 160;

// The pool functions and the table callback receive no object from the plug-in, so they reach the
// host through this pointer. The host constructed last owns it.
SimulatedHost* g_current = nullptr;

// A host function must not throw into the plug-in that called it: a failure
// here (memory for a record, a printing observer) answers null instead.
const char* Answer(int n, const char* signature, const char* text, uint32_t address, int32_t length) {
  SimulatedHost* host = g_current;
  try {
    return host ? host->Answer(n, signature, text, address, length) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

// The number is a template argument because the call itself carries nothing that tells one host
// function from another.
template <int N>
const char* __cdecl CdeclEntry(const char* signature, const char* text) {
  return Answer(N, signature, text, 0, 0);
}
template <int N>
const char* __stdcall StdcallEntry(const char* signature, const char* text) {
  return Answer(N, signature, text, 0, 0);
}
template <int N>
const char* __cdecl CdeclAddressEntry(const char* signature, uint32_t address, int32_t length) {
  return Answer(N, signature, nullptr, address, length);
}
template <int N>
const char* __stdcall StdcallAddressEntry(const char* signature, uint32_t address, int32_t length) {
  return Answer(N, signature, nullptr, address, length);
}

// The cast from a pointer to 32 bits compiles only in a 32-bit build, which is also the width of
// an address in the table.
template <typename F>
uint32_t AddressOf(F* f) {
  return reinterpret_cast<uint32_t>(reinterpret_cast<void*>(f));
}

// [form][convention][n]
using EntryTable = std::array<std::array<std::array<uint32_t, kEntries>, 2>, 2>;

// The pack expands to one instantiation per number for each of the four kinds: 160 entries make
// 640 functions.
template <size_t... N>
EntryTable MakeEntries(std::index_sequence<N...>) {
  EntryTable t{};
  t[0][0] = {AddressOf(&CdeclEntry<N>)...};
  t[0][1] = {AddressOf(&StdcallEntry<N>)...};
  t[1][0] = {AddressOf(&CdeclAddressEntry<N>)...};
  t[1][1] = {AddressOf(&StdcallAddressEntry<N>)...};
  return t;
}

const EntryTable& Entries() {
  static const EntryTable table = MakeEntries(std::make_index_sequence<kEntries>());
  return table;
}

const char* __cdecl TableCallback() {
  SimulatedHost* host = g_current;
  try {
    return host ? host->AnswerTableRequest() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

// The reply the plug-in is reading: it copies it before this thread calls
// the host again. Kept in a fiber-local slot whose callback frees it when the
// thread ends: a thread-local object with a destructor would register it at
// its first use, which pins the module through the loader lock, and a host
// function that waits for that lock while the plug-in is being unloaded
// never returns.
void WINAPI FreeThreadReply(void* reply) { delete static_cast<std::string*>(reply); }

std::string& ThreadReply() {
  static const DWORD slot = FlsAlloc(FreeThreadReply);
  static std::string shared;  // only if the system has no slot left
  if (slot == FLS_OUT_OF_INDEXES) return shared;
  auto* reply = static_cast<std::string*>(FlsGetValue(slot));
  if (!reply) {
    reply = new std::string;
    FlsSetValue(slot, reply);
  }
  return *reply;
}

bool StartsWith(const ByteBuffer& bytes, const ByteBuffer& prefix) {
  return prefix.size() <= bytes.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Little-endian: 2C 00 00 00 reads as 44. The top byte is widened to unsigned first, as shifting a
// promoted int by 24 could reach the sign bit. The caller makes sure four bytes are there.
uint32_t ReadU32(const ByteBuffer& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

const char* ConventionName(Convention convention) { return convention == Convention::kCdecl ? "cdecl" : "stdcall"; }

SimulatedHost::SimulatedHost(bool offer_catalogue) : entry_used_(kEntries, false) {
  g_current = this;
  if (!offer_catalogue) return;
  for (const HostFunction& f : kHostFunctions) {
    Offer(f.name, f.slot % 2 == 0 ? Convention::kCdecl : Convention::kStdcall, f.form == Form::kByAddress);
  }
}

SimulatedHost::~SimulatedHost() {
  // A host constructed later may have taken over; its pointer must survive the end of this one.
  if (g_current == this) g_current = nullptr;
}

SimulatedHost* SimulatedHost::Current() { return g_current; }
uint32_t SimulatedHost::TableCallbackAddress() { return AddressOf(&TableCallback); }

// The new entry is taken before the old one is released, so a function offered again always
// changes address, and needs a free entry even then. The 160 entries are shared by all four kinds.
bool SimulatedHost::Offer(const std::string& name, Convention convention, bool by_address) {
  std::lock_guard lock(mutex_);
  int entry = -1;
  for (int i = 0; i < kEntries && entry < 0; ++i) {
    if (!entry_used_[i]) entry = i;
  }
  if (entry < 0) return false;
  entry_used_[entry] = true;
  Function f;
  // The two flags index the table directly: a by-address stdcall function on entry 3 gets
  // Entries()[1][1][3].
  f.offer = {name, convention, by_address, Entries()[by_address][convention == Convention::kStdcall][entry]};
  f.entry = entry;
  // Replacing in place keeps names unique and the function's position in the offered order.
  for (Function& old : functions_) {
    if (old.offer.name == name) {
      ReleaseEntry(old.entry);
      old = f;
      return true;
    }
  }
  functions_.push_back(f);
  return true;
}

// The caller holds mutex_. The entry's address stays callable and answers null until another
// function is bound to it.
void SimulatedHost::ReleaseEntry(int entry) {
  if (entry >= 0) entry_used_[entry] = false;
}

void SimulatedHost::Withdraw(const std::string& name) {
  std::lock_guard lock(mutex_);
  for (auto it = functions_.begin(); it != functions_.end(); ++it) {
    if (it->offer.name == name) {
      ReleaseEntry(it->entry);
      functions_.erase(it);
      return;
    }
  }
}

void SimulatedHost::WithdrawAll() {
  std::lock_guard lock(mutex_);
  for (const Function& f : functions_) ReleaseEntry(f.entry);
  functions_.clear();
}

std::vector<OfferedFunction> SimulatedHost::Functions() const {
  std::lock_guard lock(mutex_);
  std::vector<OfferedFunction> out;
  for (const Function& f : functions_) out.push_back(f.offer);
  return out;
}

// The caller holds mutex_, which is not recursive, so code under the lock uses this and not
// TableText(). The flag is kept apart from the text so that an empty text can be an override too.
std::string SimulatedHost::TableTextLocked() const {
  if (table_overridden_) return table_text_;
  HashTable table;
  table.Init(table_kind::kText, table_kind::kInt32);
  for (const Function& f : functions_) table.Set(f.offer.name, static_cast<int32_t>(f.offer.address));
  return BytesToHexText(table.Serialize().value_or(ByteBuffer()));
}

std::string SimulatedHost::TableText() const {
  std::lock_guard lock(mutex_);
  return TableTextLocked();
}

void SimulatedHost::SetTableText(const std::string& text) {
  std::lock_guard lock(mutex_);
  table_overridden_ = true;
  table_text_ = text;
}

void SimulatedHost::ClearTableText() {
  std::lock_guard lock(mutex_);
  table_overridden_ = false;
  table_text_.clear();
}

int SimulatedHost::TableRequests() const {
  std::lock_guard lock(mutex_);
  return table_requests_;
}

void SimulatedHost::SetReply(const std::string& name, const ScriptedReply& reply) { SetReplyWhen(name, {}, reply); }

void SimulatedHost::SetReplyWhen(const std::string& name, const ByteBuffer& prefix, const ScriptedReply& reply) {
  std::lock_guard lock(mutex_);
  // An equal prefix is overwritten, so a function never has two rules of the same length that
  // match one packet.
  for (Rule& rule : replies_[name]) {
    if (rule.prefix == prefix) {
      rule.reply = reply;
      return;
    }
  }
  replies_[name].push_back({prefix, reply});
}

void SimulatedHost::SetDefaultReply(const ScriptedReply& reply) {
  std::lock_guard lock(mutex_);
  default_reply_ = reply;
}

void SimulatedHost::ClearReplies() {
  std::lock_guard lock(mutex_);
  replies_.clear();
  default_reply_ = {};
}

std::vector<HostCall> SimulatedHost::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void SimulatedHost::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void SimulatedHost::SetCallObserver(std::function<void(const HostCall&)> observer) {
  std::lock_guard lock(mutex_);
  call_observer_ = std::move(observer);
}

void SimulatedHost::SetTableObserver(std::function<void(int)> observer) {
  std::lock_guard lock(mutex_);
  table_observer_ = std::move(observer);
}

// The caller holds mutex_. With rules for no prefix, 01 and 01 02, the packet 01 02 03 gets the
// third and 01 05 the second. An unmatched packet falls to the default reply even when the
// function has rules.
ScriptedReply SimulatedHost::ReplyFor(const std::string& name, const ByteBuffer& packet) const {
  const auto it = replies_.find(name);
  if (it == replies_.end()) return default_reply_;
  const Rule* best = nullptr;
  for (const Rule& rule : it->second) {
    if (StartsWith(packet, rule.prefix) && (!best || rule.prefix.size() > best->prefix.size())) best = &rule;
  }
  return best ? best->reply : default_reply_;
}

const char* SimulatedHost::Answer(int entry, const char* signature, const char* text, uint32_t address,
                                  int32_t length) {
  HostCall call;
  std::function<void(const HostCall&)> observer;
  {
    std::lock_guard lock(mutex_);
    const Function* f = nullptr;
    for (const Function& candidate : functions_) {
      if (candidate.entry == entry) f = &candidate;
    }
    if (!f) return nullptr;  // withdrawn since the plug-in looked it up
    call.name = f->offer.name;
    call.convention = f->offer.convention;
    call.by_address = f->offer.by_address;
    call.signature = CopyHostText(signature);
    if (call.by_address) {
      call.packet_length = length;
      if (address != 0 && length > 0 && length <= (1 << 20)) {
        const auto* p = reinterpret_cast<const uint8_t*>(address);
        call.packet.assign(p, p + length);
      }
    } else {
      call.packet_text = CopyHostText(text);
      call.packet = HexTextToBytes(call.packet_text);
    }
    call.reply = ReplyFor(call.name, call.packet);
    calls_.push_back(call);
    observer = call_observer_;
  }
  if (observer) observer(call);
  if (call.reply.null) return nullptr;
  std::string& reply = ThreadReply();
  reply = call.reply.text;
  return reply.c_str();
}

const char* SimulatedHost::AnswerTableRequest() {
  std::function<void(int)> observer;
  int functions = 0;
  {
    std::lock_guard lock(mutex_);
    ++table_requests_;
    ThreadReply() = TableTextLocked();
    observer = table_observer_;
    functions = static_cast<int>(functions_.size());
  }
  if (observer) observer(functions);
  return ThreadReply().c_str();
}

// Account 10001 (0x2711) becomes 00 00 00 00 00 00 27 11.
ByteBuffer AccountPacket(int64_t account) {
  ByteBuffer b;
  for (int i = 7; i >= 0; --i) b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(account) >> (8 * i)));
  return b;
}

// Short packets are not padded on the right: 27 11 alone gives 10001, and an empty packet gives 0.
// Bytes after the eighth are ignored.
int64_t PacketAccount(const ByteBuffer& packet) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8 && i < packet.size(); ++i) v = v << 8 | packet[i];
  return static_cast<int64_t>(v);
}

// The first word must equal the whole size, the entry count sits at offset 40 and the entries
// start at 44. On false, entries may still hold those read before the failure.
bool ReadTextTable(const ByteBuffer& bytes, std::vector<std::pair<std::string, std::string>>& entries) {
  entries.clear();
  if (bytes.size() < 44 || ReadU32(bytes, 0) != bytes.size()) return false;
  if (ReadU32(bytes, 4) != 10 || ReadU32(bytes, 8) != 10) return false;
  const uint32_t count = ReadU32(bytes, 40);
  size_t at = 44;
  auto field = [&](std::string& out) {
    // Position never passes the end, so this subtraction cannot wrap, whereas adding a huge length
    // to the position could.
    if (bytes.size() - at < 4) return false;
    const uint32_t n = ReadU32(bytes, at);  // length + 1, the 0 byte included
    at += 4;
    // "ab" is stored as 03 00 00 00 61 62 00: two bytes are kept and the position moves on by
    // seven. Rejecting a length of 0 first keeps the index of the last byte inside the field.
    if (n < 1 || bytes.size() - at < n || bytes[at + n - 1] != 0) return false;
    out.assign(bytes.begin() + at, bytes.begin() + at + n - 1);
    at += n;
    return true;
  };
  // Nothing is reserved for the count, so an oversized one just fails at the first entry the bytes
  // cannot fill.
  for (uint32_t i = 0; i < count; ++i) {
    std::pair<std::string, std::string> entry;
    if (!field(entry.first) || !field(entry.second)) return false;
    entries.push_back(std::move(entry));
  }
  // Bytes left over after the last entry also make the table invalid.
  return at == bytes.size();
}

}  // namespace hostsim
