// The MD5 digest (RFC 1321) of a byte run, from the system's hash service.
#pragma once

#include <cstddef>

#include "base/bytes.h"

// 32 lower-case hexadecimal digits; the empty text when the service fails.
GbkText Md5HexDigest(const void* data, size_t size);
