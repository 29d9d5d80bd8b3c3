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

// GbkText from and to the Unicode forms, for texts built at run time (a UTF-8
// text from a file or a library, a UTF-16 one from a wide-character
// interface); literals in the sources are GBK already. Lengths are explicit,
// so NUL bytes pass through.
//   - a character GBK lacks (any outside the Basic Multilingual Plane among
//     them) becomes "?", one for each character; so does every ill-formed
//     sequence of the UTF-8 or UTF-16 text (a lone surrogate, a byte that
//     begins no character), one for each maximal ill-formed part.
//   - every GBK character converts the same in both builds. A byte sequence
//     that is none is Windows's to read in the DLL (its code page 936 gives
//     private-use characters for the user-defined areas AAA1-AFFE,
//     F8A1-FEFE and A140-A7A0 and for the byte FF, "?" for the rest); native
//     builds make "?" (U+003F) of it: of a lead byte with the byte after it,
//     or of a lone byte.
GbkText Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);
GbkText Utf16ToGbk(std::u16string_view utf16);
std::u16string GbkToUtf16(std::string_view gbk);

// Copies a NUL-terminated text the host passed in; null gives the empty text.
inline GbkText CopyHostText(const char* text) { return text ? GbkText(text) : GbkText(); }
