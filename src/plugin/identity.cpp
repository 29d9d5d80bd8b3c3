#include "plugin/identity.h"

namespace {
using HostTableCallback = const char* (*)();
}

GbkText BuildIdentity(uint32_t callback_address) {
  FetchHostFunctionTable(callback_address);
  return {};
}

void FetchHostFunctionTable(uint32_t callback_address) {
  if (callback_address == 0) return;
  const GbkText text = CopyHostText(reinterpret_cast<HostTableCallback>(callback_address)());
  (void)text;
}
