// The JSON grammar check (MakeEngineLiteral) against a recogniser written from
// RFC 8259 alone (reference/json_model.h): the same texts are accepted, a
// refused text is left as it was, and an accepted one is handed over token
// for token: everything but numbers as written (a raw U+2028 or U+2029 in a
// string as its escape), each number as an expression of integers up to
// 2^53 and powers of two that IEEE arithmetic makes exact, of the value
// glibc's strtod gives the number written.
//
// Input bytes are UTF-16 code units: a byte below 0xFF is that unit, 0xFF
// and the two bytes after it one unit (big-endian), so that surrogates and
// the separators are reachable while the JSON stays short.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "reference/json_model.h"
#include "script/json_literal.h"

namespace {

std::wstring Units(const uint8_t* data, size_t size) {
  std::wstring text;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 0xFF || i + 2 >= size) {
      text += static_cast<wchar_t>(data[i]);
    } else {
      text += static_cast<wchar_t>((data[i + 1] << 8) | data[i + 2]);
      i += 2;
    }
  }
  return text;
}

std::string Narrow(std::wstring_view text) {
  std::string out;
  for (wchar_t c : text) out += static_cast<char>(c);
  return out;
}

bool Digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// An integer of at most 16 digits and at most 2^53 at `at`: every engine
// reads it exactly.
bool ExactInteger(std::wstring_view out, size_t& at, uint64_t& value) {
  size_t i = at;
  while (i < out.size() && Digit(out[i])) ++i;
  if (i == at || i - at > 16 || (out[at] == L'0' && i - at > 1)) return false;
  value = std::strtoull(Narrow(out.substr(at, i - at)).c_str(), nullptr, 10);
  if (value > (uint64_t{1} << 53)) return false;
  at = i;
  return true;
}

bool PowerOfTwo(uint64_t n, int& power) {
  if (n == 0 || (n & (n - 1)) != 0) return false;
  power = 0;
  while (n > 1) {
    n >>= 1;
    ++power;
  }
  return true;
}

// Reads a handed-over number at `at`, in one of the forms the engine reads
// exactly: [-] integer up to 2^53, 1e400 or -1e400, or
// "(" [-] m [ ("*" / "/") 2^a ] [ "*str_pow[" k "]" ] ")" with m and 2^a
// integers up to 2^53 and str_pow[k] = 2^(53k-1074). Its value, exactly.
bool HandedNumber(std::wstring_view out, size_t& at, double& value) {
  size_t i = at;
  const bool bracket = out.substr(i, 1) == L"(";
  if (bracket) ++i;
  const bool negative = out.substr(i, 1) == L"-";
  if (negative) ++i;
  if (!bracket && out.substr(i, 5) == L"1e400") {
    at = i + 5;
    value = negative ? -INFINITY : INFINITY;
    return true;
  }
  uint64_t m = 0;
  if (!ExactInteger(out, i, m)) return false;
  int power = 0;
  if (bracket) {
    if (i + 1 < out.size() && (out[i] == L'*' || out[i] == L'/') && Digit(out[i + 1])) {
      const bool divide = out[i] == L'/';
      ++i;
      uint64_t factor = 0;
      int a = 0;
      if (!ExactInteger(out, i, factor) || !PowerOfTwo(factor, a) || a == 0) return false;
      power += divide ? -a : a;
    }
    if (out.substr(i, 9) == L"*str_pow[") {
      i += 9;
      uint64_t k = 0;
      if (!ExactInteger(out, i, k) || k > 38 || out.substr(i, 1) != L"]") return false;
      ++i;
      power += 53 * static_cast<int>(k) - 1074;
    }
    if (out.substr(i, 1) != L")") return false;
    ++i;
    // A bracket holds what a plain integer cannot: a fraction or a large value.
    FUZZ_CHECK(power != 0 && m % 2 == 1);
  }
  at = i;
  value = std::ldexp(static_cast<double>(m), power);
  FUZZ_CHECK(std::ldexp(value, -power) == static_cast<double>(m));  // exact, nothing rounded away
  if (negative) value = -value;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = Units(data, size);
  std::wstring handed = text;
  const bool accepted = MakeEngineLiteral(handed);
  const auto tokens = reference::JsonRecogniser(text).Recognise();
  FUZZ_CHECK(accepted == tokens.has_value());
  if (!accepted) {
    FUZZ_CHECK(handed == text);
    return 0;
  }
  std::wstring_view out = handed;
  size_t at = 0;
  for (const reference::JsonToken& token : *tokens) {
    const std::wstring_view written = std::wstring_view(text).substr(token.at, token.length);
    if (token.kind == reference::JsonToken::kNumber) {
      const double want = std::strtod(Narrow(written).c_str(), nullptr);
      double got = 0;
      FUZZ_CHECK(HandedNumber(out, at, got));
      FUZZ_CHECK(SameDouble(got, want));
      continue;
    }
    std::wstring expected(written);
    if (token.kind == reference::JsonToken::kString) {
      expected.clear();
      for (wchar_t c : written) {
        if (c == 0x2028) expected += L"\\u2028";
        else if (c == 0x2029) expected += L"\\u2029";
        else expected += c;
      }
    }
    FUZZ_CHECK(out.substr(at, expected.size()) == expected);
    at += expected.size();
  }
  FUZZ_CHECK(at == out.size());
  return 0;
}
