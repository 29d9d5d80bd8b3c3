// FilterDigits: the characters of a text that match the regular expression
// [0-9], in their order, as one text (the empty text when there are none). So
// the ASCII digits are kept and everything else is dropped: letters, signs,
// blanks, decimal points, full-width digits. Leading zeros stay.
#pragma once

#include "base/bytes.h"

// Runs on the calling thread's own regular expression object.
GbkText FilterDigits(const GbkText& text);
