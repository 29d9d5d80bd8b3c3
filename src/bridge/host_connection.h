// HostConnection: what every host call needs from the handshake, the host's
// function table (host function name -> entry address as a 32-bit integer)
// and the signature passed first with every call.
//
// A connection is built whole and only read afterwards, by any number of
// threads at once (read-only HashTable operations may run concurrently). It
// is shared as std::shared_ptr<const HostConnection>: a call keeps the one it
// started with, so a table is destroyed only when the last call through it
// has ended, on whichever thread lets go of it last.
//
// A connection may instead lead to a stand-in for the host, a HostEndpoint (a
// test host, in a process without the host): every call then goes to it, with
// the packet the host would get, and no function is looked up or called by
// address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/bytes.h"
#include "table/hash_table.h"

struct HostFunction;

// One call as a stand-in host receives it: the catalogue line, the packet,
// and the byte buffers its memref items point at, in item order (a memref
// carries a 32-bit address, which in a 64-bit process names no buffer).
struct HostRequest {
  const HostFunction& function;
  const uint8_t* packet;
  size_t size;
  const ByteBuffer* const* referenced;
  int referenced_count;
};

class HostEndpoint {
 public:
  virtual ~HostEndpoint() = default;
  // The reply text, as the host function would return it (hex, or the text
  // itself for the raw-text replies).
  virtual GbkText Call(const HostRequest& request) = 0;
};

struct HostConnection {
  HashTable functions;  // HostFunctionTable
  GbkText signature;    // PluginInfo.signature
  std::shared_ptr<HostEndpoint> endpoint;  // when set, every call goes there
};

// A connection over the host's serialised function table `table`. Null when
// the table refuses the bytes before reading any (fewer than its header or
// than its own length field says) or memory cannot be had; bytes that end
// inside an entry give the entries before it, as HashTable::Load does.
std::shared_ptr<const HostConnection> MakeHostConnection(const ByteBuffer& table, const GbkText& signature) noexcept;

// A connection whose every call goes to `endpoint`; null when memory cannot be
// had.
std::shared_ptr<const HostConnection> MakeHostConnection(std::shared_ptr<HostEndpoint> endpoint) noexcept;

// The entry address of a callable host function, or 0. The name is a text
// (a C text or a GbkText).
uint32_t HostFunctionAddress(const HostConnection& host, const TableKey& name);
