// "Did you mean" for names a user types: the known word closest to a word
// given, by edit distance in whole GBK characters. The simulator's steps and
// options and the test host's functions, arguments and fields all use it, so
// both answer a misspelling alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The known word closest to `word` (at most two characters off), for "did you
// mean" hints; "" when none is close.
std::string ClosestWord(std::string_view word, const std::vector<std::string>& known);

// " (did you mean <closest>?)", or "" when no known word is close.
std::string DidYouMean(std::string_view word, const std::vector<std::string>& known);
