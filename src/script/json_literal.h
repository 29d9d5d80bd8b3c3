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
//
// ReadJson runs the same check over a text and tells a listener what it
// meets, in text order, for callers that read a JSON text themselves instead
// of handing it to the engine. It rewrites nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// True when `text` is JSON; it then holds the form for the engine. A text
// that is not JSON is left unchanged.
bool MakeEngineLiteral(std::wstring& text);

// What ReadJson tells: containers opening and closing, member names and
// scalars, the texts of names and strings as written between their quotes
// (JsonStringValue reads them). Before the text turns out not to be JSON, a
// listener may already have been told of its first part.
class JsonListener {
 public:
  virtual ~JsonListener() = default;
  virtual void Open(bool object) = 0;
  virtual void Close() = 0;
  virtual void Name(std::wstring_view written) = 0;
  // A string (`written` between its quotes), or any other scalar (`written`
  // empty).
  virtual void Scalar(bool string, std::wstring_view written) = 0;
  // Asked after about every kJsonCheckUnits code units: false ends the read.
  virtual bool KeepGoing() = 0;
};

inline constexpr size_t kJsonCheckUnits = 1 << 16;

enum class JsonRead { kJson, kNotJson, kStopped };
JsonRead ReadJson(std::wstring_view text, JsonListener& listener);

// The value of a string as written between its quotes in a text that passed
// the check (escapes read; a lone surrogate stays as it is).
std::wstring JsonStringValue(std::wstring_view written);
