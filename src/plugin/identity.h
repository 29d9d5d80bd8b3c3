// The identity handshake run by Init_Vora.
#pragma once

#include <cstdint>

#include "base/bytes.h"

// Fills PluginInfo, fetches the host's function table through the callback at
// `callback_address` and returns the hex text of the serialised identity table.
GbkText BuildIdentity(uint32_t callback_address);

// Calls the host's table callback (a null address is not called) and loads the
// text it returns into HostFunctionTable.
void FetchHostFunctionTable(uint32_t callback_address);
