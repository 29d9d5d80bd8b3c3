#include "bridge/host_call.h"

#include "bridge/hex_text.h"
#include "bridge/host_call_thunk.h"
#include "win/stop_signal.h"

namespace {

GbkText Call(uint32_t entry, const uint32_t* args, uint32_t count) {
  // The stop check comes last before the host is entered: a worker being
  // stopped makes no further call (and one asked to halt halts here).
  HaltIfAsked();
  if (StopRequested()) return {};
  const uint32_t reply = CallHostEntry(entry, args, count);
  // And again on the way back: a worker asked to halt while the host had it
  // halts as soon as it is back, before it runs on into the library's code.
  HaltIfAsked();
  if (StopRequested()) return {};
  return CopyHostText(reinterpret_cast<const char*>(reply));
}

}  // namespace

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
