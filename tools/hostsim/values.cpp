#include "values.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "base/gbk_text.h"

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

const char* KindName(WireKind kind) {
  switch (kind) {
    case WireKind::kI16: return "16-bit number";
    case WireKind::kI32: return "32-bit number";
    case WireKind::kI64: return "number";
    case WireKind::kBool8: return "flag (true or false)";
    case WireKind::kText32:
    case WireKind::kTextTail: return "text";
    case WireKind::kBytes32:
    case WireKind::kMemRef:
    case WireKind::kBytesTail: return "bytes (hexadecimal pairs)";
    case WireKind::kI64List: return "list of numbers like [3,4]";
    case WireKind::kCollection: return "list of account:amount like [10001:5]";
  }
  return "value";
}

bool ReadReferencedBytes(uint32_t address, int32_t count, ByteBuffer& bytes) {
  if (count <= 0 || count > kMaxReferenced || !Readable(address, static_cast<uint32_t>(count))) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
  bytes.assign(p, p + count);
  return true;
}

bool ParseValue(WireKind kind, const Word& word, PacketValue& v, std::string& error) {
  v = PacketValue();
  v.kind = kind;
  v.present = true;
  const std::string& t = word.text;
  bool ok = true;
  switch (kind) {
    case WireKind::kI16: ok = ParseInteger(t, -32768, 65535, v.number); break;
    case WireKind::kI32: ok = ParseInteger(t, INT32_MIN, UINT32_MAX, v.number); break;
    case WireKind::kI64: ok = ParseInteger(t, INT64_MIN, INT64_MAX, v.number); break;
    case WireKind::kBool8:
      if (t == "true" || t == "false") {
        v.number = t == "true";
      } else {
        ok = ParseInteger(t, 0, 255, v.number);
      }
      break;
    case WireKind::kText32:
    case WireKind::kTextTail: v.text = t; break;
    case WireKind::kBytes32:
    case WireKind::kMemRef:
    case WireKind::kBytesTail: ok = ParseHex(t, v.bytes); break;
    case WireKind::kI64List:
      for (const std::string& part : ListParts(t)) {
        int64_t id = 0;
        ok = ok && ParseInteger(part, INT64_MIN, INT64_MAX, id);
        v.ids.push_back(id);
      }
      break;
    case WireKind::kCollection:
      for (const std::string& part : ListParts(t)) {
        const size_t colon = part.find(':');
        int64_t id = 0;
        int32_t amount = 0;
        ok = ok && colon != std::string::npos && ParseInteger(part.substr(0, colon), INT64_MIN, INT64_MAX, id) &&
             ParseAmount(part.substr(colon + 1), amount);
        v.payments.emplace_back(id, amount);
      }
      break;
  }
  if (!ok) error = BareOrQuoted(t) + " is not a " + KindName(kind);
  return ok;
}

}  // namespace hostsim
