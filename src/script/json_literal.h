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
//   - every number but a plain integer up to 2^53 (digits alone) is handed
//     over as its correctly rounded value, in a form that IEEE arithmetic
//     makes exact on any engine: an integer up to 2^53 in decimal, else
//     (m*2^q) or (m/2^-q) with m an integer and the power of two up to 2^53,
//     else (m*2^r*str_pow[k]) with str_pow[k] = 2^(53k-1074), a table of the
//     helper script; 1e400 or -1e400 for an overflow, 0 or -0 for zero and
//     an underflow. The engine's own reader of fractions and
//     exponents is thus never used (the legacy one is a unit in the last
//     place off for some, reads 0 for the smallest normal numbers and never
//     returns on an exponent beyond about 2^31).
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
