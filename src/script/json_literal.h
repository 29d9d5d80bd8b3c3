// A JSON text made ready for the script engine's own literal reader.
//
// MakeEngineLiteral checks a text, as UTF-16 code units, against the JSON
// grammar (RFC 8259) and nothing else:
//   text   = ws value ws
//   value  = object / array / string / number / true / false / null
//   object = "{" ws [ member *( ws "," ws member ) ws ] "}"
//   member = string ws ":" ws value
//   array  = "[" ws [ value *( ws "," ws value ) ws ] "]"
//   string = '"' *( any unit from U+0020 except '"' and '\' / escape ) '"'
//   escape = '\' ( '"' / '\' / '/' / b / f / n / r / t / u 4HEXDIG )
//   number = [ "-" ] ( "0" / 1-9 *DIGIT ) [ "." 1*DIGIT ] [ ( "e" / "E" ) [ "+" / "-" ] 1*DIGIT ]
//   ws     = *( space / tab / LF / CR )
// Objects and arrays nest at most 512 deep (the engine releases nested
// values recursively; far deeper ones overflow its stack). Numbers of any
// size pass, and so do escaped lone surrogates, as the grammar allows them.
// The check is one pass without recursion, linear in the text's length.
//
// A text that passes is rewritten where the engine, evaluating "(" + text +
// ")", would otherwise read it differently or not at all:
//   - a raw U+2028 or U+2029 inside a string becomes its \u escape (the
//     legacy dialect ends a string literal there);
//   - a zero with an exponent but no fraction (0e5, -0E+2) loses the
//     exponent (the engine's literal reader refuses that form);
//   - a number the engine's literal reader does not read as its value (more
//     than 17 significant digits, an exponent of more than 4 digits, a
//     value from 10^308 up, or a scale below 10^-308: see json_literal.cpp)
//     is handed over as its value, rounded correctly here: 1e400 or -1e400
//     for an overflow, 0 or -0 for an underflow, else its shortest literal,
//     or for values below about 10^-291, which no literal carries through
//     that reader, an exact product of integers and 2^-1074; a text with
//     such a product first sets str_min to 2^-1074 ("str_min = ..., " is put
//     in front of it).
// Nothing else changes; a text that needs none of these is left as it is.
#pragma once

#include <string>

// True when `text` is JSON; it then holds the form for the engine. A text
// that is not JSON is left unchanged.
bool MakeEngineLiteral(std::wstring& text);
