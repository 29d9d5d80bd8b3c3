#include "bridge/host_connection.h"

#include <utility>

std::shared_ptr<const HostConnection> MakeHostConnection(const ByteBuffer& table, const GbkText& signature) noexcept {
  try {
    auto connection = std::make_shared<HostConnection>();
    connection->signature = signature;
    connection->functions.Load(table);
    // A fresh table that Load refused (or could not initialise) has no buckets.
    if (connection->functions.BucketCount() == 0) return nullptr;
    return connection;
  } catch (...) {  // no memory for the connection
    return nullptr;
  }
}

std::shared_ptr<const HostConnection> MakeHostConnection(std::shared_ptr<HostEndpoint> endpoint) noexcept {
  try {
    auto connection = std::make_shared<HostConnection>();
    connection->endpoint = std::move(endpoint);
    return connection;
  } catch (...) {
    return nullptr;
  }
}

uint32_t HostFunctionAddress(const HostConnection& host, const TableKey& name) {
  bool found = false;
  const TaggedValue value = host.functions.Get(name, found);
  if (value.tag() != value_tag::kInt32) return 0;
  // The cast keeps the bit pattern: an address stored as -2147483648 comes back as 0x80000000.
  return static_cast<uint32_t>(value.AsInt32());
}
