// Paths into the value of a ScriptJson object.
//
// A path is the empty text (the root itself) or a chain of access steps. The
// chain begins with an identifier or a bracket step and goes on with any
// number of steps:
//   identifier  letter, '_' or '$', then letters, digits 0-9, '_' or '$'
//               (a letter of any script)
//   .identifier
//   [digits]    an array index, decimal digits 0-9
//   ['name'] or ["name"]
//               a member name that holds neither its quote nor a backslash
// Nothing else is a path: no spaces, operators, parentheses or other quotes.
// Such a chain can only name a value; put into a statement it reads or
// assigns that value and does nothing else.
//
// A chain can also be walked without a statement: its steps are handed to a
// script function as arguments (names as texts, indices as numbers), which
// reads one member per step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PathStep {
  enum Kind : uint8_t { kIdentifier, kName, kIndex };
  Kind kind;
  // The identifier, the member name between its quotes, or the index digits
  // without leading zeros (the engine would read 010 as an octal 8).
  std::wstring text;
  wchar_t quote = 0;  // the quote around a member name
};

// The steps of `path`, or nullopt when it is not a chain (the empty path is
// not one either).
std::optional<std::vector<PathStep>> PathSteps(std::wstring_view path);

// The steps written as a chain for a statement.
std::wstring StatementOf(const std::vector<PathStep>& steps);

// The chain as it goes into a statement, or nullopt when `path` is not a chain.
std::optional<std::wstring> ChainForStatement(std::wstring_view path);

// Whether a script function that reads `step`'s member finds what the step
// finds in a statement. Not so for an identifier that the dialect reserves
// (x.if does not compile), a member name holding a control character or a
// line separator (a NUL or a line break cuts the statement short), or an
// index beyond 9 digits (not a 32-bit number, and its text is the engine's
// to round).
bool WalksAsInStatement(const PathStep& step);

// The index of an index step that WalksAsInStatement.
int32_t IndexOf(const PathStep& step);
