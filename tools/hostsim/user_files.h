// Files a user names on the command line (a scenario, an account list): read
// whole, converted from UTF-8 to the GBK the plug-in speaks, and every
// problem reported under the name the user wrote, with the line and column
// where one lies in the text.
#pragma once

#include <string>
#include <string_view>

namespace hostsim {

// The system's text for an error code ("no such file", ...). A system text
// with inserts ("%1 ...") gets `subject` in them ("?" when none is given).
std::string ErrorText(unsigned long code, const std::string& subject = "");

// False with "cannot read the <what> <path>: <reason>" in `error`.
bool ReadUserFile(const std::string& path, const char* what, std::string& bytes, std::string& error);

// UTF-8 (a leading byte-order mark dropped) to GBK. False with
// "<file>:<line>:<column>: ..." for bytes that are not UTF-8 and for a
// character GBK has no form for.
bool Utf8FileToGbk(std::string_view utf8, const std::string& file, std::string& gbk, std::string& error);

// "<file>:<line>:<column>" of the byte at `offset` of a UTF-8 text (the
// column counted in characters, from 1).
std::string PositionIn(std::string_view utf8, size_t offset, const std::string& file);

// Checks the text of an account list file: JSON whose top level is an
// object (one member per account). False with "<file>:<line>:<column>: ...".
bool CheckAccountList(std::string_view utf8, const std::string& file, std::string& error);

}  // namespace hostsim
