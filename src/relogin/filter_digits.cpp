/*
 * Joins the single-digit matches of a regular expression, numbered from 1: "a1-b20" gives "120".
 */
#include "relogin/filter_digits.h"

#include "script/regex_object.h"

GbkText FilterDigits(const GbkText& text) {
  RegexObject digits;
  digits.Create("[0-9]", text);
  GbkText result;
  const int32_t count = digits.GetMatchCount();
  for (int32_t i = 1; i <= count; ++i) result += digits.GetMatchText(i);
  return result;
}
