// One value of a packet, typed by the item it fills: read from a packet the
// plug-in sent, written into one the simulator sends (a push, a reply),
// written by a user in a scenario and printed back in the same form.
//
// How values are written (and printed):
//   numbers   decimal, e.g. 10001 or -1; an i16 or i32 may also be given by
//             its unsigned value (65535 is the i16 -1)
//   flags     true or false (a byte other than 0 and 1 prints as its number)
//   texts     bare or quoted: ping, "two words"; printed always quoted
//   bytes     hexadecimal pairs, spaces allowed: 0A0B or "0A 0B"; printed as
//             <0A 0B>
//   id lists  [3,4] (the brackets may be left out: 3,4)
//   payments  [10001:5,10002:0.5] account and amount in whole units; the
//             packet carries hundredths
// A value the packet ends before prints as ?.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "bridge/host_catalogue.h"
#include "words.h"

class PacketReader;
class PacketWriter;

namespace hostsim {

enum class ValueKind : uint8_t {
  kI16, kI32, kI64, kBool8, kText32, kTextTail, kBytes32, kMemRef, kI64List, kCollection,
  kPacket,  // the whole packet as bytes: the one argument of a function the catalogue lacks
};

ValueKind KindOfItem(Item item);
const char* KindName(ValueKind kind);  // "number", "text", ... for messages
bool IsTextKind(ValueKind kind);

struct Value {
  ValueKind kind = ValueKind::kI64;
  bool present = false;  // read whole from the packet / given
  int64_t number = 0;    // the integer kinds and bool8 (its byte)
  GbkText text;          // text32, textTail: every byte the packet held
  ByteBuffer bytes;      // bytes32, packet; memref: the bytes it points at
  bool readable = true;  // memref: its bytes could be read
  uint32_t address = 0;  // memref
  int32_t count = 0;     // memref: the byte count it gives
  std::vector<int64_t> ids;
  std::vector<std::pair<int64_t, int32_t>> entries;  // collection: account, hundredths
};

// Reads one value at the reader's cursor. A memref's bytes are read where it
// points when they lie in readable memory of this process (the plug-in's,
// while its call runs).
Value ReadValue(PacketReader& reader, ValueKind kind);
// Appends a value given in a scenario. A memref cannot be given (its
// address is the plug-in's), nor the whole packet.
void WriteValue(PacketWriter& writer, const Value& value);

// Reads a value of `kind` from a scenario word; false with a message that
// says what the kind takes.
bool ParseValue(ValueKind kind, const Word& word, Value& value, std::string& error);

std::string RenderValue(const Value& value);

// Whether a value read from a call is the one wanted (for text with
// `contains`: holds it). Integers compare by the bits their item carries.
bool SameValue(const Value& seen, const Value& wanted, bool contains);

}  // namespace hostsim
