// The path of an account's extra-information text in the parsed account list:
// "['" + name + "'].附加信息", name being the account's member name.
//
// Member names come from the host and are put into a script path. A name that
// holds an apostrophe, a double quote, a square bracket, a backslash or a
// control character could end the bracket step early or change what the path
// names, so such a name gives no path at all and the account is skipped.
// Names are scanned in whole GBK characters: a trail byte that happens to be
// 0x5B to 0x5D is part of a Chinese character, not a bracket or backslash.
#pragma once

#include <optional>

#include "base/bytes.h"

std::optional<GbkText> AccountInfoPath(const GbkText& account_name);
