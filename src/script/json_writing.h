// The numbers and strings of a JSON text, finished in C++ after the helper
// script has written its structure.
//
// The helper script's writer (get__write, JSON.stringify) leaves two things to
// this code, which the engine does slowly or not exactly:
//   - strings: it writes each as U+0002, its length in UTF-16 units,
//     U+0002 and its units as they are; here it is put in quotes with the
//     quote and the backslash escaped (\" and \\), and so is every other
//     character that a JSON text must not carry raw or that texts here do not
//     carry raw: backspace, tab, LF, form feed and CR as \b \t \n \f \r,
//     and U+0000..U+001F, U+007F..U+009F, U+00AD, U+0600..U+0604, U+070F,
//     U+17B4, U+17B5, U+200C..U+200F, U+2028..U+202F, U+2060..U+206F, U+FEFF
//     and U+FFF0..U+FFFF as \u and four lower-case hexadecimal digits;
//   - numbers other than integers below 10^15 in magnitude (which it writes
//     itself): it writes each as a mark, U+0001 [-] hi ":" lo ":" k U+0001,
//     the value being (hi * 2^26 + lo) * 2^k, all three exact in its own
//     decimal text; here the mark becomes the shortest text that reads back
//     as that double (NumberText).
// Everything else (brackets, commas, colons, the gap's blanks, true, false
// and null) is copied. With `unmark`, every backslash marker (U+2400) in a
// string becomes a bare backslash.
#pragma once

#include <string>
#include <string_view>

// The text of a number as JavaScript's Number::toString writes it, from the
// shortest digits that read back as the same double (std::to_chars): 12,
// 1.5, 1e+21, 1.5e-7, -0 as 0; NaN and the infinities as NaN, Infinity and
// -Infinity.
std::wstring NumberText(double value);

// The finished JSON text of `raw` as the writer made it; false (and `out`
// unspecified) for a mark that is not one.
bool FinishJson(std::wstring_view raw, bool unmark, std::wstring& out);

// The finished text form of `raw` as the helper script marks one (get__text,
// get__joined): as FinishJson, but each string as its units, unquoted and
// unescaped (with `unmark`, every backslash marker in them a bare backslash).
bool FinishText(std::wstring_view raw, bool unmark, std::wstring& out);
