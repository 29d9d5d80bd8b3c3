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
// GBK against UTF-16 is the system's code page 936 in the DLL (wide_text.cpp,
// gbk_utf16.cpp) and the C library's in native builds (gbk_utf16_posix.cpp).
// UTF-16 comes as char16_t, or as the wchar_t of Windows's wide-character
// interfaces (the DLL's only): one conversion either way, GbkToUtf16<wchar_t>.
#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/utf8_text.h"

template <typename Char = char16_t>
std::basic_string<Char> GbkToUtf16(std::string_view gbk);
template <>
std::u16string GbkToUtf16<char16_t>(std::string_view gbk);
template <>
std::wstring GbkToUtf16<wchar_t>(std::string_view gbk);

GbkText Utf16ToGbk(std::u16string_view utf16);
GbkText Utf16ToGbk(std::wstring_view utf16);

// Both through UTF-16: an ill-formed part becomes U+FFFD there, which GBK
// lacks, so it arrives as "?" (and the other way round GBK has no sequence
// that UTF-16 could not hold).
inline GbkText Utf8ToGbk(std::string_view utf8) { return Utf16ToGbk(Utf8ToUtf16(utf8)); }
inline std::string GbkToUtf8(std::string_view gbk) { return Utf16ToUtf8(GbkToUtf16(gbk)); }
