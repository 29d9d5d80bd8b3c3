// The host call: one host function, looked up by name in a connection's
// function table, called with the connection's signature and a packet, its
// reply text copied.
//
// A name is looked up afresh on every call; it is callable when its value is
// a 32-bit integer (tag 0x80000301) and not 0. Otherwise no call is made and
// the reply is the empty text, as it is for a host function that returns null.
// Nor is one made on a thread whose stop is requested (win/stop_signal.h): the
// plug-in's worker, once disabled, no longer calls the host.
//
// The standard form passes (signature, hex text of the packet; the empty text
// for an empty packet); the by-address form passes (signature, address of the
// packet's first byte, its length). Both are called through CallHostEntry, so
// host functions of either calling convention work. The caller keeps `host`
// alive for the length of the call (the host reads the signature in place).
// A connection to a stand-in host (HostEndpoint) is not called here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bytes.h"
#include "bridge/host_connection.h"

// The packet is `size` bytes at `packet`, read only during the call.
GbkText InvokeHost(const HostConnection& host, const char* name, const uint8_t* packet, size_t size);
GbkText InvokeHostByAddress(const HostConnection& host, const char* name, const uint8_t* packet, size_t size);
