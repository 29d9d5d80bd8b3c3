// The hexadecimal digits of a nibble (0..15): upper case in hex text, lower
// case in the MD5 digest of the identity record's signature.
#pragma once

#include <cstdint>

inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

constexpr char UpperHexDigit(uint8_t nibble) { return kUpperHexDigits[nibble & 0x0F]; }
constexpr char LowerHexDigit(uint8_t nibble) { return kLowerHexDigits[nibble & 0x0F]; }
