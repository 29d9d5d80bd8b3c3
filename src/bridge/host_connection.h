// HostConnection: what every host call needs from the handshake, the host's
// function table (host function name -> entry address as a 32-bit integer)
// and the signature passed first with every call.
//
// A connection is built whole and only read afterwards, by any number of
// threads at once (read-only HashTable operations may run concurrently). It
// is shared as std::shared_ptr<const HostConnection>: a call keeps the one it
// started with, so a table is destroyed only when the last call through it
// has ended, on whichever thread lets go of it last.
#pragma once

#include <memory>

#include "base/bytes.h"
#include "table/hash_table.h"

struct HostConnection {
  HashTable functions;  // HostFunctionTable
  GbkText signature;    // PluginInfo.signature
};

// A connection over the host's serialised function table `table`. Null when
// the table refuses the bytes before reading any (fewer than its header or
// than its own length field says) or memory cannot be had; bytes that end
// inside an entry give the entries before it, as HashTable::Load does.
std::shared_ptr<const HostConnection> MakeHostConnection(const ByteBuffer& table, const GbkText& signature) noexcept;
