// The hot paths against baselines measured in the same run: the hex codec
// against memcpy of its output into a warm buffer, a group-message push
// through Nerevo.dll's export against the copy-only channel push, and a host
// call end to end against the bare call through the thunk; with the heap
// allocations each push and host call makes, counted by hooking HeapAlloc
// and HeapReAlloc in every module that calls them.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/test_support.h"
#include "bridge/hex_text.h"
#include "bridge/hex_text_paths.h"
#include "bridge/host_api.h"
#include "bridge/host_api_connection.h"
#include "bridge/host_call.h"
#include "bridge/host_call_thunk.h"
#include "bridge/host_connection.h"
#include "bridge/packet_writer.h"
#include "events/event_decoders.h"
#include "events/event_pushes.h"
#include "events/push_scratch.h"
#include "table/hash_table.h"

namespace {

double Seconds() {
  static const double tick = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1.0 / static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * tick;
}

// Seconds per call of `work`, the best of several rounds of `calls` calls.
template <typename Work>
double BestTime(int calls, Work&& work) {
  double best = 1e30;
  for (int round = 0; round < 9; ++round) {
    const double start = Seconds();
    for (int i = 0; i < calls; ++i) work();
    best = std::min(best, (Seconds() - start) / calls);
  }
  return best;
}

// A piece of work and its baseline, timed in alternating rounds so that both
// see the same machine; each figure is its best round (other load on the
// machine only ever adds time).
struct Timing {
  double work = 1e30;
  double base = 1e30;
  double ratio() const { return work / base; }
};
template <typename Work, typename Base>
Timing Compare(int calls, Work&& work, Base&& base) {
  Timing t;
  for (int round = 0; round < 31; ++round) {
    t.work = std::min(t.work, BestTime(calls, work));
    t.base = std::min(t.base, BestTime(calls, base));
  }
  return t;
}

// memcpy through a pointer the compiler cannot see through, so the copy is made.
void* (*volatile g_memcpy)(void*, const void*, size_t) = std::memcpy;

constexpr size_t kTextSize = 1 << 20;

// The host's form: 1 MB of canonical text.
std::string CanonicalText(std::mt19937& rng) {
  ByteBuffer bytes((kTextSize + 1) / 3);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  return BytesToHexText(bytes);
}

// 1 MB of mixed text: digits of either case, zero to three blanks after each
// pair.
std::string MixedText(std::mt19937& rng) {
  std::string text;
  text.reserve(kTextSize + 8);
  while (text.size() + 5 <= kTextSize) {
    const uint8_t b = static_cast<uint8_t>(rng());
    const char* digits = rng() % 2 ? "0123456789ABCDEF" : "0123456789abcdef";
    text += digits[b >> 4];
    text += digits[b & 0x0F];
    text.append(rng() % 4, ' ');
  }
  text.resize(kTextSize, ' ');
  return text;
}

// 1 MB of text that needs the cleaning rule: canonical lines of 32 pairs
// ending in CR LF, with a full-width space in place of a blank now and then.
std::string CleaningText(std::mt19937& rng) {
  std::string text;
  text.reserve(kTextSize + 8);
  for (int pair = 0; text.size() + 6 <= kTextSize; ++pair) {
    const uint8_t b = static_cast<uint8_t>(rng());
    text += "0123456789ABCDEF"[b >> 4];
    text += "0123456789ABCDEF"[b & 0x0F];
    if (pair % 32 == 31) {
      text += "\r\n";
    } else if (rng() % 16 == 0) {
      text += "\xA1\xA1";
    } else {
      text += ' ';
    }
  }
  text.resize(kTextSize, ' ');
  return text;
}

void CodecFigures() {
  std::mt19937 rng(7);
  const std::string canonical = CanonicalText(rng);
  const std::string mixed = MixedText(rng);
  ByteBuffer out(HexBytesBound(kTextSize));
  std::vector<char> text_out(kTextSize + 16);
  std::vector<uint8_t> source(kTextSize + 16, 0x5A);

  const std::string cleaning = CleaningText(rng);
  const size_t canonical_bytes = HexTextToBytes(canonical, out.data());
  const size_t mixed_bytes = HexTextToBytes(mixed, out.data());
  const size_t cleaning_bytes = HexTextToBytes(cleaning, out.data());
  const ByteBuffer encode_input = HexTextToBytes(canonical);

  auto copy = [&](size_t n) { return [&, n] { g_memcpy(out.data(), source.data(), n); }; };
  auto copy_text = [&](size_t n) { return [&, n] { g_memcpy(text_out.data(), source.data(), n); }; };
  // The path the processor gets, and the others it allows, each against the
  // same baseline.
  struct Path {
    const char* name;
    size_t (*decode)(std::string_view, uint8_t*);
  };
  std::vector<Path> paths;
  if (hex_paths::HaveAvx2()) paths.push_back({"AVX2", hex_paths::DecodeAvx2});
  if (hex_paths::HaveSsse3()) paths.push_back({"SSSE3", hex_paths::DecodeSsse3});
  paths.push_back({"scalar", hex_paths::DecodeScalar});

  std::printf("hex codec, 1 MB texts, into warm buffers (%s chosen; the other paths in brackets)\n", paths[0].name);
  auto decode_line = [&](const char* what, const std::string& text, size_t bytes) {
    std::string others;
    Timing chosen;
    for (size_t i = 0; i < paths.size(); ++i) {
      const Path path = paths[i];
      const Timing t = Compare(i == 0 ? 5 : 1, [&] { path.decode(text, out.data()); }, copy(bytes));
      if (i == 0) {
        chosen = t;
      } else {
        char part[48];
        std::snprintf(part, sizeof part, "%s%s 1/%.1f", others.empty() ? "" : ", ", path.name, t.ratio());
        others += part;
      }
    }
    std::printf("  decode %-9s %6.1f us, memcpy of its %zu bytes %5.1f us: 1/%.1f of memcpy (%s)\n", what,
                chosen.work * 1e6, bytes, chosen.base * 1e6, chosen.ratio(), others.c_str());
  };
  decode_line("canonical", canonical, canonical_bytes);
  decode_line("mixed", mixed, mixed_bytes);
  decode_line("cleaning", cleaning, cleaning_bytes);

  const Timing encode_t =
      Compare(5, [&] { BytesToHexText(encode_input.data(), encode_input.size(), text_out.data()); },
              copy_text(canonical.size()));
  const Timing encode_scalar =
      Compare(1, [&] { hex_paths::EncodeScalar(encode_input.data(), encode_input.size(), text_out.data()); },
              copy_text(canonical.size()));
  std::printf("  encode           %6.1f us, memcpy of its %zu chars %5.1f us: 1/%.1f of memcpy (scalar 1/%.1f)\n",
              encode_t.work * 1e6, canonical.size(), encode_t.base * 1e6, encode_t.ratio(), encode_scalar.ratio());
}

// ---- heap allocations ----------------------------------------------------------

// Every HeapAlloc and HeapReAlloc of the bench program, of Nerevo.dll and of
// the C runtime (behind malloc and operator new) is counted while an
// AllocationCount lives.
LONG g_allocations = 0;
auto* const g_heap_alloc = reinterpret_cast<decltype(&HeapAlloc)>(test::Kernel32Function("HeapAlloc"));
auto* const g_heap_realloc = reinterpret_cast<decltype(&HeapReAlloc)>(test::Kernel32Function("HeapReAlloc"));
LPVOID WINAPI CountingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size) {
  InterlockedIncrement(&g_allocations);
  return g_heap_alloc(heap, flags, size);
}
LPVOID WINAPI CountingHeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T size) {
  InterlockedIncrement(&g_allocations);
  return g_heap_realloc(heap, flags, block, size);
}

class AllocationCount {
 public:
  explicit AllocationCount(HMODULE dll) {
    for (HMODULE module : {GetModuleHandleA(nullptr), dll, GetModuleHandleA("msvcrt.dll")}) {
      patches_.emplace_back(new test::ImportPatch(module, test::Kernel32Function("HeapAlloc"),
                                                  reinterpret_cast<const void*>(&CountingHeapAlloc)));
      patches_.emplace_back(new test::ImportPatch(module, test::Kernel32Function("HeapReAlloc"),
                                                  reinterpret_cast<const void*>(&CountingHeapReAlloc)));
    }
  }
  ~AllocationCount() {
    for (test::ImportPatch* patch : patches_) delete patch;
  }
  // Allocations per call of `work`, over `calls` calls.
  template <typename Work>
  double PerCall(int calls, Work&& work) {
    const LONG before = g_allocations;
    for (int i = 0; i < calls; ++i) work();
    return static_cast<double>(g_allocations - before) / calls;
  }

 private:
  std::vector<test::ImportPatch*> patches_;
};

// ---- event pushes ----------------------------------------------------------------

using PushFunction = void(__stdcall*)(const char*);

// A group message of 92 bytes, as the host pushes it.
// A group message as the host pushes it: 92 bytes with the short texts, or
// as large as the host's text of 1 MB allows with `long_text` bytes of text in
// place of the group's name.
ByteBuffer GroupMessagePacket(size_t long_text = 0) {
  PacketWriter w;
  w.Reset();
  w.WriteI64(123456789);
  w.WriteU16(1);
  w.WriteI32(2);
  w.WriteI32(3);
  w.WriteI32(4);
  w.WriteI64(987654321);
  w.WriteI64(10001);
  if (long_text == 0) {
    w.WriteText32("测试群");
  } else {
    GbkText text(long_text, 'x');
    for (size_t i = 0; i < long_text; ++i) text[i] = static_cast<char>(0x21 + i % 90);
    w.WriteText32(text);
  }
  w.WriteI64(20002);
  w.WriteText32("小明");
  w.WriteI32(5);
  w.WriteText32("成员");
  w.WriteI32(6);
  w.WriteText32("你好世界");
  return w.GetPacket();
}
GbkText GroupMessageText() { return BytesToHexText(GroupMessagePacket()); }

// The group message whose hex text is 1 MB long (its packet HexBytesBound
// of that, less one byte).
ByteBuffer LargeGroupMessagePacket() {
  const size_t small = GroupMessagePacket().size() - std::strlen("测试群");
  return GroupMessagePacket((kTextSize + 1) / 3 - small);
}

void PushFigures(HMODULE dll) {
  // The entries of the group message push and of the channel push (no record).
  const auto entry = [dll](std::string_view record) {
    for (const EventPush& p : kEventPushes) {
      if (record == (p.record ? p.record : "")) {
        return reinterpret_cast<PushFunction>(reinterpret_cast<void*>(GetProcAddress(dll, p.entry)));
      }
    }
    return PushFunction{};
  };
  auto push_group = entry("GroupMessageEvent");
  auto push_channel = entry("");
  if (!push_group || !push_channel) {
    std::printf("pushes: Nerevo.dll's exports not found\n");
    return;
  }
  const GbkText text = GroupMessageText();
  const char* hex = text.c_str();
  const Timing t = Compare(2000, [&] { push_group(hex); }, [&] { push_channel(hex); });
  double group_allocations = 0;
  double channel_allocations = 0;
  {
    AllocationCount count(dll);
    group_allocations = count.PerCall(1000, [&] { push_group(hex); });
    channel_allocations = count.PerCall(1000, [&] { push_channel(hex); });
  }
  std::printf("event push through Nerevo.dll's export, a %zu-byte group message (%zu characters)\n",
              (text.size() + 1) / 3, text.size());
  std::printf("  group message push %6.0f ns, copy-only channel push %6.0f ns: %.2fx\n", t.work * 1e9, t.base * 1e9,
              t.ratio());
  std::printf("  heap allocations per push: group message %.2f, channel %.2f\n", group_allocations,
              channel_allocations);
  // Where the time goes, each piece timed on its own (this program has the
  // DLL's code): the export with no text (the barrier, the length scan, the
  // kept storage taken and given back), the channel push's copy, and the
  // group push's decoding of the text, then with the record's fields.
  {
    const auto best = [](auto&& work) {
      double t = 1e30;
      for (int round = 0; round < 31; ++round) t = std::min(t, BestTime(2000, work));
      return t * 1e9;
    };
    std::vector<char> copy(text.size() + 1);
    ByteBuffer packet(HexBytesBound(text.size()));
    PushScratch scratch;
    const double bare = best([&] { push_channel(""); });
    const double copying = best([&] { g_memcpy(copy.data(), hex, text.size() + 1); });
    const double decoding = best([&] { HexTextToBytes(text, packet.data()); });
    const double reading = best([&] { DecodeInto<GroupMessageEvent>(text, scratch); });
    std::printf("  the export with an empty text %4.1f ns; memcpy of the %zu bytes %4.1f ns; decoding the text %4.1f ns,\n"
                "  into the record with its %zu fields %4.1f ns\n",
                bare, text.size() + 1, copying, decoding, std::tuple_size_v<decltype(kEventFieldList<GroupMessageEvent>)>,
                reading);
  }

  // A 1 MB push against memcpy of its packet into a warm buffer: the
  // decoding and the record's texts go into storage kept from push to push.
  const ByteBuffer large_packet = LargeGroupMessagePacket();
  const GbkText large = BytesToHexText(large_packet);
  ByteBuffer copy(large_packet.size());
  const Timing large_t = Compare(
      4, [&] { push_group(large.c_str()); },
      [&] { g_memcpy(copy.data(), large_packet.data(), large_packet.size()); });
  const Timing large_channel = Compare(
      4, [&] { push_channel(large.c_str()); },
      [&] { g_memcpy(copy.data(), large_packet.data(), large_packet.size()); });
  double large_allocations = 0;
  {
    AllocationCount count(dll);
    large_allocations = count.PerCall(20, [&] { push_group(large.c_str()); });
  }
  std::printf("a %zu-byte group message (%zu characters): push %6.1f us, memcpy of its packet %5.1f us: 1/%.1f of memcpy\n",
              large_packet.size(), large.size(), large_t.work * 1e6, large_t.base * 1e6, large_t.ratio());
  std::printf("  copy-only channel push of the same text %6.1f us (1/%.1f); heap allocations per group push %.2f\n",
              large_channel.work * 1e6, large_channel.ratio(), large_allocations);
}

// ---- host calls ------------------------------------------------------------------

// The host's side: one function, 好友_删除, that answers "01".
const char* __stdcall HostDeleteFriend(const char*, const char*) { return "01"; }

void HostCallFigures(HMODULE dll) {
  std::shared_ptr<const HostConnection> connection;
  {
    HashTable table;
    table.Init(table_kind::kText, table_kind::kInt32);
    table.Set("好友_删除", static_cast<int32_t>(reinterpret_cast<uintptr_t>(&HostDeleteFriend)));
    connection = MakeHostConnection(table.Serialize().value_or(ByteBuffer()), "9a919815c45a4491658d68325edff595");
  }
  const uint32_t entry = connection ? HostFunctionAddress(*connection, "好友_删除") : 0;
  if (entry == 0) {
    std::printf("host call: the table did not load\n");
    return;
  }
  HostApi api;
  HostApiConnection::Connect(api, connection);
  const char* const packet_text = "00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 02";
  const uint32_t args[2] = {reinterpret_cast<uint32_t>(connection->signature.c_str()),
                            reinterpret_cast<uint32_t>(packet_text)};
  volatile bool deleted = false;
  const Timing t = Compare(20000, [&] { deleted = api.DeleteFriend(1, 2); },
                           [&] { deleted = CallHostEntry(entry, args, 2) != 0; });
  double allocations = 0;
  {
    AllocationCount count(dll);
    allocations = count.PerCall(1000, [&] { deleted = api.DeleteFriend(1, 2); });
  }
  std::printf("host call DeleteFriend, the host answering \"01\"%s\n", deleted ? "" : " (no reply!)");
  std::printf("  end to end %6.1f ns, bare call through the thunk %5.1f ns: %.1fx, %.1f ns of work besides the host\n",
              t.work * 1e9, t.base * 1e9, t.ratio(), (t.work - t.base) * 1e9);
  std::printf("  heap allocations per host call: %.2f\n", allocations);
}

// The counting itself: one std::string of 100 characters is one allocation.
void CheckCounting(HMODULE dll) {
  AllocationCount count(dll);
  const double per_string = count.PerCall(100, [] { volatile size_t n = std::string(100, 'x').size(); (void)n; });
  if (per_string != 1.0) std::printf("(allocation counting is off: %.2f per string)\n", per_string);
}

}  // namespace

int main() {
  SetThreadAffinityMask(GetCurrentThread(), 1);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  const std::string dll_path = test::ProgramFolder() + "\\Nerevo.dll";
  HMODULE dll = LoadLibraryA(dll_path.c_str());
  if (dll == nullptr) {
    std::printf("Nerevo.dll not found beside the benchmark\n");
    return 1;
  }
  CheckCounting(dll);
  CodecFigures();
  PushFigures(dll);
  HostCallFigures(dll);
  return 0;
}
