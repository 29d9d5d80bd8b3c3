// What connects a HostApi to a host: the shell's handshake and the kit's test
// host use it; a plug-in's handlers are given a HostApi connected already.
//
// The one thing a HostApi holds is its connection (host_connection.h), which
// a handshake may replace while calls run on other threads: each call takes
// the connection current when it starts and keeps it to its end, so it looks
// its function up in, and passes the signature of, one and the same
// handshake. A connection to a stand-in host (host_connection.h:
// HostEndpoint, such as the kit's test host) gets every call's packet in
// place of the host.
#pragma once

#include <memory>

#include "bridge/host_api.h"
#include "bridge/host_connection.h"

struct HostApiConnection {
  // Calls that start from now on run on `connection` (null: on none); calls
  // already running finish on theirs.
  static void Connect(HostApi& api, std::shared_ptr<const HostConnection> connection) noexcept {
    api.connection_.store(std::move(connection));
  }
  static std::shared_ptr<const HostConnection> Of(const HostApi& api) noexcept { return api.connection_.load(); }
};
