// IsLetter in the native build of the portable core (the DLL takes
// wide_text.cpp, which asks Windows): Unicode alphabetic characters as the C
// library's UTF-8 locale classifies them. The code-page conversions have no
// native form; nothing in the portable core uses them.
#include "win/wide_text.h"

#include <locale.h>
#include <wctype.h>

bool IsLetter(wchar_t c) {
  // A locale object of its own, so the process's locale is left alone.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return utf8 && iswalpha_l(static_cast<wint_t>(c), utf8);
}
