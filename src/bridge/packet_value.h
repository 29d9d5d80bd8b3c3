// One value of a packet, typed by its wire kind (wire_kind.h), with the one
// reader, writer and printed form every stand-in host uses: the kit's test
// host and the host simulator decode the plug-in's calls with it, and build
// the packets they send (pushes, replies) from it.
//
// Printed form (GBK, as a scenario writes values):
//   numbers   decimal, e.g. 10001 or -1     flags  true or false (a byte other
//                                                  than 0 and 1: its number)
//   texts     quoted, with \" \\ \n \r \t and \xNN for the bytes that are no
//             printable GBK character
//   bytes     <0A 0B>; more than 32: the first 32 and the count
//   id lists  [3,4]                         payments  [10001:5,10002:0.5]: the
//                                                     amount in whole units
//   a value the packet ends before: ?
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "bridge/wire_kind.h"

class PacketReader;
class PacketWriter;
struct Items;

struct PacketValue {
  WireKind kind = WireKind::kI64;
  bool present = false;  // read whole from the packet / given
  int64_t number = 0;    // the integer kinds and bool8 (its byte)
  GbkText text;          // text32, textTail: every byte the packet held
  ByteBuffer bytes;      // bytes32, bytesTail; memref: the bytes it points at
  bool readable = true;  // memref: its bytes could be had
  uint32_t address = 0;  // memref
  int32_t count = 0;     // memref: the byte count it gives
  std::vector<int64_t> ids;                           // i64list
  std::vector<std::pair<int64_t, int32_t>> payments;  // collection: account, hundredths
};

// Where a memref's bytes are had: the caller's `count` bytes at `address`
// into `bytes`, false when they cannot be had. Each stand-in host has its own.
using MemRefSource = std::function<bool(uint32_t address, int32_t count, ByteBuffer& bytes)>;

// Reads one value at the reader's cursor; not present when the packet ends
// inside it (a count that is negative or more than the packet holds).
PacketValue ReadPacketValue(PacketReader& reader, WireKind kind, const MemRefSource& memref = {});
// Appends a value; a memref cannot be written (its address is the caller's).
void WritePacketValue(PacketWriter& writer, const PacketValue& value);
// The printed form above.
std::string RenderPacketValue(const PacketValue& value);
// Whether a value read is the one wanted (for text with `contains`: holds
// it). Integers compare by the bits their kind carries.
bool SamePacketValue(const PacketValue& seen, const PacketValue& wanted, bool contains);

// The text in double quotes, escaped as above.
std::string QuotedText(std::string_view gbk);

// One argument of a decoded packet.
struct NamedValue {
  std::string name;
  PacketValue value;
};

// A packet read item by item: after an item it cannot hold, the items after
// it are not read (not present); bytes after the last item are left over.
struct DecodedPacket {
  std::vector<NamedValue> arguments;
  int64_t left_over = 0;
};
DecodedPacket DecodePacket(const Items& items, const uint8_t* packet, size_t size, const MemRefSource& memref = {});

// "account=10001 group=123 text=\"pong\"", with a note on a packet that does
// not fit its items.
std::string RenderArguments(const std::vector<NamedValue>& arguments, int64_t left_over = 0);
