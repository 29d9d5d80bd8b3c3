// Hex text: the text form of every byte buffer that crosses to the host.
//
// Canonical form of n bytes: empty for n = 0, otherwise 3n - 1 characters: two
// upper-case hexadecimal digits per byte, high nibble first, one space (0x20)
// between pairs and none at either end. "00 1F A0 FF" is the bytes 00 1F A0 FF.
//
// Decoding is lenient and never fails. Spaces and full-width spaces (A1 A1,
// stepped over in whole GBK characters) are removed, then CR LF pairs; the
// cleaning runs twice so that CR CR LF LF disappears too. An odd cleaned length
// decodes to the empty buffer; a byte that is not a hex digit counts as 0.
#pragma once

#include <string_view>

#include "base/bytes.h"

GbkText BytesToHexText(const uint8_t* data, size_t size);
inline GbkText BytesToHexText(const ByteBuffer& bytes) { return BytesToHexText(bytes.data(), bytes.size()); }

ByteBuffer HexTextToBytes(std::string_view text);
