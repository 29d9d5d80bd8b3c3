// Texts at the boundary of the script components.
//
// Every text goes from GbkText to UTF-16 and back with the system's ANSI code
// page (936 in the host); a character that the code page cannot hold comes
// back as a question mark. A text may hold NUL bytes: lengths are explicit.
#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"

std::wstring AnsiToWide(std::string_view text);
GbkText WideToAnsi(std::wstring_view text);

// A letter of any script (Unicode alphabetic), as the system classifies it.
bool IsLetter(wchar_t c);
