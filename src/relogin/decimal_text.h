// Decimal text to integer, the usual way: leading blanks (space, tab, line
// breaks, vertical tab, form feed), then an optional + or -, then digits up to
// the first character that is not one. A text without leading digits gives 0.
// A value outside the result type saturates at its nearest limit.
#pragma once

#include <cstdint>
#include <string_view>

int64_t DecimalToInt64(std::string_view text);  // account numbers
int32_t DecimalToInt32(std::string_view text);  // delays in seconds
