#include "bridge/host_connection.h"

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
