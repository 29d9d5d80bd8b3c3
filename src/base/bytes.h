// The two value types every subsystem exchanges.
//
// GbkText:    a text in code page 936 (GBK). The empty text is a valid value; a
//             null pointer received from the host counts as the empty text.
// ByteBuffer: a length-counted run of bytes; may be empty.
//
// Both are ordinary values: whoever holds one owns it, and results handed out
// are new values owned by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using GbkText = std::string;
using ByteBuffer = std::vector<uint8_t>;

// Copies a NUL-terminated text the host passed in; null gives the empty text.
inline GbkText CopyHostText(const char* text) { return text ? GbkText(text) : GbkText(); }
