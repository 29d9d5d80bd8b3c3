// Packet values (bridge/packet_value.h) as a scenario writes them, and the
// one thing the simulator reads for itself: the bytes a memref points at, in
// its own process's memory (the plug-in's, while its call runs).
//
// How values are written (they print in the same form):
//   numbers   decimal, e.g. 10001 or -1; an i16 or i32 may also be given by
//             its unsigned value (65535 is the i16 -1)
//   flags     true or false (or the byte's number)
//   texts     bare or quoted: ping, "two words"
//   bytes     hexadecimal pairs, spaces allowed: 0A0B or "0A 0B"
//   id lists  [3,4] (the brackets may be left out: 3,4)
//   payments  [10001:5,10002:0.5] account and amount in whole units; the
//             packet carries hundredths
#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "bridge/packet_value.h"
#include "words.h"

namespace hostsim {

const char* KindName(WireKind kind);  // "number", "text", ... for messages

// Reads a value of `kind` from a scenario word; false with a message that
// says what the kind takes. A memref cannot be given (its address is the
// plug-in's), nor the whole packet.
bool ParseValue(WireKind kind, const Word& word, PacketValue& value, std::string& error);

// A memref's bytes where it points, when they lie in readable memory of this
// process (at most 16 MiB of them).
bool ReadReferencedBytes(uint32_t address, int32_t count, ByteBuffer& bytes);

}  // namespace hostsim
