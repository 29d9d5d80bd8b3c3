// Texts at the boundary of the wide-character interfaces: the script
// components and the settings window. Their conversions are those of
// gbk_utf16.h, GbkToUtf16<wchar_t> and Utf16ToGbk: every text goes from
// GbkText to UTF-16 and back with code page 936, the code page of every text
// the system holds, whatever code page the machine's ANSI functions use; a
// character that code page 936 cannot hold comes back as a question mark. A
// text may hold NUL bytes: lengths are explicit.
#pragma once

#include "win/gbk_utf16.h"

// A letter of any script (Unicode alphabetic), as the system classifies it.
bool IsLetter(wchar_t c);
