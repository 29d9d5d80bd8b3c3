/*
 * Moves one value between its four forms: packet bytes, a word the user typed, printed text and
 * the Value struct in the middle. Each function switches on the ValueKind, which fixes the width
 * on the wire, the accepted spelling and the way of comparing. ReadValue does not fail on short
 * input but leaves `present` false, which RenderValue prints as "?" and SameValue treats as
 * unequal to anything. ParseValue builds the wanted side of a comparison or the input of
 * WriteValue.
 */
#include "values.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "base/gbk_text.h"
#include "bridge/hex_text.h"
#include "bridge/host_api_records.h"
#include "bridge/packet_reader.h"
#include "bridge/packet_writer.h"

namespace hostsim {
namespace {

// Bytes a memref may point at that the simulator still copies.
constexpr int32_t kMaxReferenced = 16 << 20;

// Whether [address, address + count) is committed memory that may be read.
bool Readable(uint32_t address, uint32_t count) {
  // Goes from region to region, as a range may span several with different protection, and one bad
  // region refuses the whole. A count of 0 is readable at any address.
  uintptr_t at = address;
  const uintptr_t end = uintptr_t{address} + count;
  // With 32-bit pointers the sum can wrap: 0xFFFFFFF0 plus 0x20 gives 0x10.
  if (end < at) return false;
  while (at < end) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof info) != sizeof info) return false;
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    // A guard page carries its flag beside a readable protection, yet touching it raises an
    // exception, so the flag has to be tested separately.
    if (info.State != MEM_COMMIT || !(info.Protect & readable) || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS))) {
      return false;
    }
    at = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
  }
  return true;
}

// "5", "5.5", "-0.07": whole units with at most two decimals, in hundredths.
bool ParseAmount(std::string_view text, int32_t& hundredths) {
  // Splits at the point and reads both halves as integers: "5.5" has its decimals filled up to
  // "50" and gives 550.
  const size_t dot = text.find('.');
  std::string whole(text.substr(0, dot));
  std::string cents = dot == std::string_view::npos ? "" : std::string(text.substr(dot + 1));
  // "5." is refused like "5.123": a point needs one or two digits after it.
  if (cents.size() > 2 || (dot != std::string_view::npos && cents.empty())) return false;
  while (cents.size() < 2) cents += '0';
  // The sign is taken from the text because "-0" parses to plain 0. Without it "-0.07" would give
  // 7 and not -7.
  const bool negative = !whole.empty() && whole[0] == '-';
  int64_t units = 0, fraction = 0;
  if (!ParseInteger(whole, INT32_MIN / 100, INT32_MAX / 100, units) || !ParseInteger(cents, 0, 99, fraction)) {
    return false;
  }
  hundredths = static_cast<int32_t>(units * 100 + (negative ? -fraction : fraction));
  return true;
}

// Up to 32 bytes are printed in full; of 33, the first 32 and "(33 bytes)".
std::string RenderBytes(const ByteBuffer& bytes) {
  constexpr size_t kShown = 32;
  std::string out = "<";
  if (bytes.size() <= kShown) return out + BytesToHexText(bytes) + ">";
  return out + BytesToHexText(bytes.data(), kShown) + " ... (" + std::to_string(bytes.size()) + " bytes)>";
}

// The bits an integer of `kind` carries on the wire.
uint64_t WireBits(ValueKind kind, int64_t n) {
  const auto u = static_cast<uint64_t>(n);
  switch (kind) {
    case ValueKind::kI16: return u & 0xFFFF;
    case ValueKind::kI32: return u & 0xFFFFFFFF;
    case ValueKind::kBool8: return u & 0xFF;
    default: return u;
  }
}

// [a,b,c] or a,b,c into its parts ("" gives none).
std::vector<std::string> ListParts(std::string_view text) {
  // The brackets are dropped only as a pair. Both "[]" and an empty text give no parts, which
  // makes an empty list and not an error.
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  for (const GbkText& part : SplitGbk(text, ",")) parts.push_back(part);
  if (text.back() == ',') parts.push_back("");  // a trailing comma is an empty part, refused below
  return parts;
}

}  // namespace

ValueKind KindOfItem(Item item) {
  switch (item) {
    case Item::kI64: return ValueKind::kI64;
    case Item::kI32: return ValueKind::kI32;
    case Item::kBool8: return ValueKind::kBool8;
    case Item::kText32: return ValueKind::kText32;
    case Item::kTextTail: return ValueKind::kTextTail;
    case Item::kBytes32: return ValueKind::kBytes32;
    case Item::kMemRef: return ValueKind::kMemRef;
    case Item::kI64List: return ValueKind::kI64List;
    case Item::kCollection: return ValueKind::kCollection;
  }
  // An item outside the cases above is taken as the raw rest of the packet.
  return ValueKind::kPacket;
}

// These names end ParseValue's message "... is not a ...", so they describe what the user should
// type.
const char* KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::kI16: return "16-bit number";
    case ValueKind::kI32: return "32-bit number";
    case ValueKind::kI64: return "number";
    case ValueKind::kBool8: return "flag (true or false)";
    case ValueKind::kText32:
    case ValueKind::kTextTail: return "text";
    case ValueKind::kBytes32:
    case ValueKind::kMemRef:
    case ValueKind::kPacket: return "bytes (hexadecimal pairs)";
    case ValueKind::kI64List: return "list of numbers like [3,4]";
    case ValueKind::kCollection: return "list of account:amount like [10001:5]";
  }
  return "value";
}

bool IsTextKind(ValueKind kind) { return kind == ValueKind::kText32 || kind == ValueKind::kTextTail; }

// Reads one value at the reader's position and moves past it. Values must be read in the order
// they were written, since nothing in the packet marks their kind.
Value ReadValue(PacketReader& r, ValueKind kind) {
  Value v;
  v.kind = kind;
  // Reads a 32-bit count and checks that so many units of `unit` bytes are there, before anything
  // is read or allocated for them. The product is formed in 64 bits and cannot wrap. After a
  // refusal the count itself is already consumed.
  const auto counted = [&](int64_t unit, int64_t& n) {
    if (!r.Has(4)) return false;
    n = r.ReadI32();
    return n >= 0 && r.Has(n * unit);
  };
  int64_t n = 0;
  switch (kind) {
    case ValueKind::kI16:
      if ((v.present = r.Has(2))) v.number = r.ReadI16();
      break;
    case ValueKind::kI32:
      if ((v.present = r.Has(4))) v.number = r.ReadI32();
      break;
    case ValueKind::kI64:
      if ((v.present = r.Has(8))) v.number = r.ReadI64();
      break;
    case ValueKind::kBool8:
      if ((v.present = r.Has(1))) v.number = r.ReadU8();
      break;
    case ValueKind::kText32:
    case ValueKind::kBytes32:
      if ((v.present = counted(1, n))) {
        v.bytes = r.ReadBytes(n);
        if (kind == ValueKind::kText32) v.text.assign(v.bytes.begin(), v.bytes.end());
      }
      break;
    case ValueKind::kTextTail:
    case ValueKind::kPacket: {
      // Takes whatever is left, so even an empty rest counts as present. The Skip leaves nothing
      // for a later read: such a value has to be the last one.
      v.present = true;
      v.bytes = r.ReadRest();
      r.Skip(r.Remaining());
      if (kind == ValueKind::kTextTail) v.text.assign(v.bytes.begin(), v.bytes.end());
      break;
    }
    case ValueKind::kMemRef:
      if ((v.present = r.Has(8))) {
        // The packet holds only an address and a count. The address goes through uint32_t so that
        // one in the upper half is not taken as negative.
        v.address = static_cast<uint32_t>(r.ReadI32());
        v.count = r.ReadI32();
        // The tests run in this order so that a negative count never reaches the cast to unsigned,
        // and one above 16 MiB is turned down before the memory is queried.
        v.readable = v.count == 0 || (v.count > 0 && v.count <= kMaxReferenced &&
                                      Readable(v.address, static_cast<uint32_t>(v.count)));
        if (v.readable && v.count > 0) {
          const auto* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(v.address));
          // Copied at once: the value keeps its own bytes and does not depend on the memory
          // afterwards.
          v.bytes.assign(p, p + v.count);
        }
      }
      break;
    case ValueKind::kI64List:
      if ((v.present = counted(8, n))) {
        for (int64_t i = 0; i < n; ++i) v.ids.push_back(r.ReadI64());
      }
      break;
    case ValueKind::kCollection:
      // An entry is 12 bytes: an account of 8 and an amount of 4.
      if ((v.present = counted(12, n))) {
        for (int64_t i = 0; i < n; ++i) {
          // Read into a variable first, as C++ leaves the order of two calls within one argument
          // list open and the amount could be read before the account.
          const int64_t id = r.ReadI64();
          v.entries.emplace_back(id, r.ReadI32());
        }
      }
      break;
  }
  return v;
}

void WriteValue(PacketWriter& w, const Value& v) {
  switch (v.kind) {
    // The cast keeps the low 16 bits, so -1 and 65535 are written alike.
    case ValueKind::kI16: w.WriteU16(static_cast<uint16_t>(v.number)); break;
    case ValueKind::kI32: w.WriteI32(static_cast<int32_t>(v.number)); break;
    case ValueKind::kI64: w.WriteI64(v.number); break;
    case ValueKind::kBool8: w.WriteU8(static_cast<uint32_t>(v.number)); break;
    case ValueKind::kText32: w.WriteText32(v.text); break;
    case ValueKind::kTextTail: w.WriteTextTail(v.text); break;
    case ValueKind::kBytes32: w.WriteBytes32(v.bytes); break;
    case ValueKind::kI64List: w.WriteI64List(v.ids); break;
    case ValueKind::kCollection:
      w.WriteI32(static_cast<int32_t>(v.entries.size()));
      for (const auto& [id, amount] : v.entries) {
        w.WriteI64(id);
        w.WriteI32(amount);
      }
      break;
    // Neither of these kinds adds bytes to the packet.
    case ValueKind::kMemRef:
    case ValueKind::kPacket: break;
  }
}

// Resets `v` first, so nothing of an earlier value stays. After false its content is only partly
// filled and must not be used.
bool ParseValue(ValueKind kind, const Word& word, Value& v, std::string& error) {
  v = Value();
  v.kind = kind;
  v.present = true;
  const std::string& t = word.text;
  bool ok = true;
  switch (kind) {
    // The range joins signed and unsigned 16-bit numbers, as either may be written for the same
    // bits; kI32 does likewise.
    case ValueKind::kI16: ok = ParseInteger(t, -32768, 65535, v.number); break;
    case ValueKind::kI32: ok = ParseInteger(t, INT32_MIN, UINT32_MAX, v.number); break;
    case ValueKind::kI64: ok = ParseInteger(t, INT64_MIN, INT64_MAX, v.number); break;
    case ValueKind::kBool8:
      if (t == "true" || t == "false") {
        v.number = t == "true";
      } else {
        ok = ParseInteger(t, 0, 255, v.number);
      }
      break;
    case ValueKind::kText32:
    case ValueKind::kTextTail: v.text = t; break;
    // A memref is typed as the bytes expected behind the address, not as the address, which the
    // user cannot know.
    case ValueKind::kBytes32:
    case ValueKind::kMemRef:
    case ValueKind::kPacket: ok = ParseHex(t, v.bytes); break;
    case ValueKind::kI64List:
      for (const std::string& part : ListParts(t)) {
        int64_t id = 0;
        // `ok` comes first, so one bad part settles the result and later parts are no longer
        // parsed, only added as 0.
        ok = ok && ParseInteger(part, INT64_MIN, INT64_MAX, id);
        v.ids.push_back(id);
      }
      break;
    case ValueKind::kCollection:
      for (const std::string& part : ListParts(t)) {
        const size_t colon = part.find(':');
        int64_t id = 0;
        int32_t amount = 0;
        // "10001:5" gives account 10001 and amount 500. The colon is tested before it is used to
        // cut the part.
        ok = ok && colon != std::string::npos && ParseInteger(part.substr(0, colon), INT64_MIN, INT64_MAX, id) &&
             ParseAmount(part.substr(colon + 1), amount);
        v.entries.emplace_back(id, amount);
      }
      break;
  }
  if (!ok) error = BareOrQuoted(t) + " is not a " + KindName(kind);
  return ok;
}

std::string RenderValue(const Value& v) {
  if (!v.present) return "?";
  switch (v.kind) {
    case ValueKind::kI16:
    case ValueKind::kI32:
    case ValueKind::kI64: return std::to_string(v.number);
    // A flag byte beyond 0 and 1 is shown as its number, so an odd value stays visible.
    case ValueKind::kBool8: return v.number == 1 ? "true" : v.number == 0 ? "false" : std::to_string(v.number);
    case ValueKind::kText32:
    case ValueKind::kTextTail: return Quote(v.text);
    case ValueKind::kBytes32:
    case ValueKind::kPacket: return RenderBytes(v.bytes);
    case ValueKind::kMemRef: {
      // Without readable bytes the count and address are printed instead, which shows what the
      // packet pointed at.
      if (v.readable) return RenderBytes(v.bytes);
      char text[64];
      snprintf(text, sizeof text, "<unreadable: %ld bytes at 0x%08lX>", static_cast<long>(v.count),
               static_cast<unsigned long>(v.address));
      return text;
    }
    case ValueKind::kI64List: {
      std::string out = "[";
      for (size_t i = 0; i < v.ids.size(); ++i) {
        if (i) out += ",";
        out += std::to_string(v.ids[i]);
      }
      return out + "]";
    }
    case ValueKind::kCollection: {
      std::string out = "[";
      for (size_t i = 0; i < v.entries.size(); ++i) {
        if (i) out += ",";
        out += std::to_string(v.entries[i].first) + ":" + HundredthsText(v.entries[i].second);
      }
      return out + "]";
    }
  }
  return "?";
}

// The kind of `seen` picks the comparison, so `wanted` should have been parsed for the same kind.
// `contains` matters for texts only.
bool SameValue(const Value& seen, const Value& wanted, bool contains) {
  if (!seen.present) return false;
  switch (seen.kind) {
    case ValueKind::kI16:
    case ValueKind::kI32:
    case ValueKind::kI64:
    case ValueKind::kBool8: return WireBits(seen.kind, seen.number) == WireBits(seen.kind, wanted.number);
    case ValueKind::kText32:
    case ValueKind::kTextTail:
      return contains ? FindGbk(seen.text, wanted.text, 0, false) != std::string::npos : seen.text == wanted.text;
    case ValueKind::kBytes32:
    case ValueKind::kMemRef:
    // Compares contents, for a memref those copied from its address. One that could not be read
    // matches nothing, not even an empty wanted value.
    case ValueKind::kPacket: return seen.readable && seen.bytes == wanted.bytes;
    // Order and length count here and for a collection: [3,4] differs from [4,3].
    case ValueKind::kI64List: return seen.ids == wanted.ids;
    case ValueKind::kCollection: return seen.entries == wanted.entries;
  }
  return false;
}

}  // namespace hostsim
