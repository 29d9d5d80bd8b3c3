// The kinds of value a packet carries, one list for every table that says
// what a packet holds: the host functions' arguments (host_catalogue.h), the
// fields of their reply records, and the fields of the event pushes
// (events/event_layouts.h). All integers are big-endian:
//   i16, i32, i64   2 / 4 / 8 bytes          bool8      1 byte, 1 or 0
//   text32          i32 count, bytes         textTail   bytes alone, last item only
//   bytes32         i32 count, bytes         bytesTail  bytes alone, last item only
//   memref          i32 address, i32 count: the host reads the caller's bytes
//   i64list         i32 count, i64 each      collection i32 count, then per
//                                                       entry i64 id, i32 amount x 100
#pragma once

#include <cstdint>

enum class WireKind : uint8_t {
  kI16, kI32, kI64, kBool8, kText32, kTextTail, kBytes32, kBytesTail, kMemRef, kI64List, kCollection,
};

// "i64", "textTail", ...: the kind as the tables above write it.
constexpr const char* WireKindName(WireKind kind) {
  switch (kind) {
    case WireKind::kI16: return "i16";
    case WireKind::kI32: return "i32";
    case WireKind::kI64: return "i64";
    case WireKind::kBool8: return "bool8";
    case WireKind::kText32: return "text32";
    case WireKind::kTextTail: return "textTail";
    case WireKind::kBytes32: return "bytes32";
    case WireKind::kBytesTail: return "bytesTail";
    case WireKind::kMemRef: return "memref";
    case WireKind::kI64List: return "i64list";
    case WireKind::kCollection: return "collection";
  }
  return "?";
}

constexpr bool IsTextKind(WireKind kind) { return kind == WireKind::kText32 || kind == WireKind::kTextTail; }
