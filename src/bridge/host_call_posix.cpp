// The host call in the native build of the portable kit (the DLL takes
// host_call.cpp): a native process has no host whose functions could be called
// by address, so a connection without a stand-in host (HostEndpoint) makes no
// call and every reply is the empty text.
#include "bridge/host_call.h"

GbkText InvokeHost(const HostConnection&, const char*, const uint8_t*, size_t) { return {}; }

GbkText InvokeHostByAddress(const HostConnection&, const char*, const uint8_t*, size_t) { return {}; }
