// UTF-8 and UTF-16, one into the other; what the GBK conversions of
// win/gbk_utf16.h build on in every build, so that both builds read
// ill-formed text alike.
//
// Every maximal ill-formed part of the input (a byte that begins no
// character, a sequence cut short, an overlong form, a surrogate or a value
// beyond U+10FFFF in UTF-8; a lone surrogate in UTF-16) becomes `replacement`,
// once for each part.
#pragma once

#include <string>
#include <string_view>

std::u16string Utf8ToUtf16(std::string_view utf8, char16_t replacement = u'\uFFFD');
std::string Utf16ToUtf8(std::u16string_view utf16, char32_t replacement = U'\uFFFD');

// Cuts UTF-16 text into runs that hold no surrogate, each handed to
// `run(std::u16string_view)`, and calls `outside()` once for every surrogate
// pair or lone surrogate between them: characters no 16-bit code page holds.
template <typename Run, typename Outside>
void SplitAtSurrogates(std::u16string_view text, Run run, Outside outside) {
  size_t start = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    const char16_t unit = text[at];
    if (unit < 0xD800 || unit > 0xDFFF) continue;
    if (at > start) run(text.substr(start, at - start));
    outside();
    if (unit <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) ++at;
    start = at + 1;
  }
  if (start < text.size()) run(text.substr(start));
}
