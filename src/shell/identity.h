// The identity handshake run by Init_Vora.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "shell/plugin_handlers.h"

// Fills PluginInfo from `identity` (its version is also the latest one; the
// directory is the library's folder, "\data\plugin\" and the name; the
// signature the MD5 digest of name + "|" + author), fetches the host's
// function table through the callback at `callback_address` and returns the
// hex text of the serialised identity table. PluginInfo is replaced once the
// record is whole; an identity that cannot be built whole (no memory for a
// text, a table entry or the digest) throws std::bad_alloc and leaves
// PluginInfo as it was, so that Init_Vora keeps the text it had.
GbkText BuildIdentity(const PluginIdentity& identity, uint32_t callback_address);

// The same for this plug-in's own identity.
inline GbkText BuildIdentity(uint32_t callback_address) { return BuildIdentity(kPluginIdentity, callback_address); }

// Calls the host's table callback (a null address is not called) and connects
// the HostApi object to the table in the text it returns, with `signature`.
// A text the table refuses before reading any of it keeps the
// connection there was: a later handshake with a broken table keeps the
// functions of the earlier one.
void FetchHostFunctionTable(uint32_t callback_address, const GbkText& signature);
