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
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The chain as it goes into a statement, or nullopt when `path` is not a chain
// (the empty path is not one either). Index digits lose their leading zeros,
// since the engine would read 010 as an octal 8.
std::optional<std::wstring> ChainForStatement(std::wstring_view path);
