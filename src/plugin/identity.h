// The identity handshake run by Init_Vora.
#pragma once

#include <cstdint>

#include "base/bytes.h"

// Fills PluginInfo, fetches the host's function table through the callback at
// `callback_address` and returns the hex text of the serialised identity table.
GbkText BuildIdentity(uint32_t callback_address);

// Calls the host's table callback (a null address is not called) and connects
// the HostApi object to the table in the text it returns, with the signature
// in PluginInfo. A text the table refuses before reading any of it keeps the
// connection there was: a later handshake with a broken table keeps the
// functions of the earlier one.
void FetchHostFunctionTable(uint32_t callback_address);
