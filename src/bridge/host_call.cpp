#include "bridge/host_call.h"

#include "bridge/hex_text.h"
#include "bridge/host_call_thunk.h"
#include "table/hash_table.h"

namespace {

GbkText Call(uint32_t entry, const uint32_t* args, uint32_t count) {
  return CopyHostText(reinterpret_cast<const char*>(CallHostEntry(entry, args, count)));
}

}  // namespace

uint32_t HostFunctionAddress(const HostConnection& host, const TableKey& name) {
  bool found = false;
  const TaggedValue value = host.functions.Get(name, found);
  if (value.tag() != value_tag::kInt32) return 0;
  return static_cast<uint32_t>(value.AsInt32());
}

GbkText InvokeHost(const HostConnection& host, const char* name, const uint8_t* packet, size_t size) {
  const uint32_t entry = HostFunctionAddress(host, name);
  if (entry == 0) return {};
  const HexTextOf hex(packet, size);
  const uint32_t args[2] = {reinterpret_cast<uint32_t>(host.signature.c_str()),
                            reinterpret_cast<uint32_t>(hex.c_str())};
  return Call(entry, args, 2);
}

GbkText InvokeHostByAddress(const HostConnection& host, const char* name, const uint8_t* packet, size_t size) {
  const uint32_t entry = HostFunctionAddress(host, name);
  if (entry == 0) return {};
  const uint32_t args[3] = {reinterpret_cast<uint32_t>(host.signature.c_str()), reinterpret_cast<uint32_t>(packet),
                            static_cast<uint32_t>(size)};
  return Call(entry, args, 3);
}
