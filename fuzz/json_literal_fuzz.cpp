// The JSON grammar check (MakeEngineLiteral) against a recogniser written from
// RFC 8259 alone (reference/json_model.h): the same texts are accepted, a
// refused text is left as it was, and an accepted one is handed over token
// for token: everything but numbers as written (a raw U+2028 or U+2029 in a
// string as its escape), each number as a literal within the bounds the
// engine's literal reader takes, or as an exact product of integers and
// 2^-1074, of the value glibc's strtod gives the number written.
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

// 2^-1074 as the handed text defines it: 2^53 twenty times and 2^14.
std::wstring SmallestPrefix() {
  std::wstring prefix = L"str_min = 1";
  for (int i = 0; i < 20; ++i) prefix += L"/9007199254740992";
  return prefix + L"/16384, ";
}

// Reads "(" [-] m *( "*" p ) "*str_min)" at `at`: m an integer up to 2^53 and
// each p a power of two up to 2^53. Its value, exactly.
bool Product(std::wstring_view out, size_t& at, double& value) {
  if (out.substr(at, 1) != L"(") return false;
  size_t i = at + 1;
  const bool negative = i < out.size() && out[i] == L'-';
  if (negative) ++i;
  int power = -1074;
  double m = -1;
  for (;;) {
    const size_t from = i;
    while (i < out.size() && Digit(out[i])) ++i;
    if (i == from || i - from > 16) return false;
    const uint64_t n = std::strtoull(Narrow(out.substr(from, i - from)).c_str(), nullptr, 10);
    if (n == 0 || n > (uint64_t{1} << 53)) return false;
    if (m < 0) {
      m = static_cast<double>(n);
    } else {
      if ((n & (n - 1)) != 0) return false;
      power += static_cast<int>(std::log2(static_cast<double>(n)));
    }
    if (out.substr(i, 1) != L"*") return false;
    ++i;
    if (out.substr(i, 8) == L"str_min)") {
      i += 8;
      break;
    }
  }
  at = i;
  value = std::ldexp(negative ? -m : m, power);
  FUZZ_CHECK(value != 0 && std::fabs(value) < 1e-290);  // only what no literal carries
  return true;
}

// Reads a JSON number at `at` that the engine's literal reader reads as its
// value: a zero has an exponent only with a fraction and a scale within
// 10^-308..10^308; any other number has at most 17 significant digits, an
// exponent of at most 4 digits, a scale (exponent less fraction digits) of at
// least -308 and a value below 10^309; or it is the overflow, 1e400.
bool EngineLiteral(std::wstring_view out, size_t& at, double& value) {
  size_t i = at;
  if (i < out.size() && out[i] == L'-') ++i;
  const size_t whole = i;
  if (i < out.size() && out[i] == L'0') {
    ++i;
  } else {
    while (i < out.size() && Digit(out[i])) ++i;
  }
  if (i == whole) return false;
  const size_t whole_end = i;
  size_t fraction_digits = 0;
  if (i < out.size() && out[i] == L'.') {
    const size_t from = ++i;
    while (i < out.size() && Digit(out[i])) ++i;
    if (i == from) return false;
    fraction_digits = i - from;
  }
  const size_t mantissa_end = i;
  long exponent = 0;
  bool has_exponent = false;
  if (i < out.size() && (out[i] == L'e' || out[i] == L'E')) {
    has_exponent = true;
    ++i;
    bool negative = false;
    if (i < out.size() && (out[i] == L'+' || out[i] == L'-')) negative = out[i++] == L'-';
    const size_t from = i;
    while (i < out.size() && Digit(out[i])) ++i;
    if (i == from) return false;
    size_t nonzero = from;
    while (nonzero < i && out[nonzero] == L'0') ++nonzero;
    FUZZ_CHECK(i - nonzero <= 4);
    exponent = std::strtol(Narrow(out.substr(nonzero, i - nonzero)).c_str(), nullptr, 10) * (negative ? -1 : 1);
  }
  const std::wstring_view literal = out.substr(at, i - at);
  value = std::strtod(Narrow(literal).c_str(), nullptr);
  at = i;
  if (literal == L"1e400" || literal == L"-1e400") return true;
  std::wstring digits;
  for (size_t k = whole; k < mantissa_end; ++k) {
    if (out[k] != L'.') digits += out[k];
  }
  const size_t first = digits.find_first_not_of(L'0');
  const long scale = exponent - static_cast<long>(fraction_digits);
  if (first == std::wstring::npos) {
    FUZZ_CHECK(!has_exponent || (fraction_digits > 0 && scale >= -308 && scale <= 308));
    return true;
  }
  const long lead = static_cast<long>(whole_end - whole) - static_cast<long>(first) + exponent;
  FUZZ_CHECK(digits.size() - first <= 17);
  FUZZ_CHECK(scale >= -308);
  FUZZ_CHECK(lead <= 309 && !std::isinf(value));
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
  const std::wstring prefix = SmallestPrefix();
  const bool has_prefix = out.substr(0, prefix.size()) == prefix;
  if (has_prefix) out.remove_prefix(prefix.size());
  bool products = false;
  size_t at = 0;
  for (const reference::JsonToken& token : *tokens) {
    const std::wstring_view written = std::wstring_view(text).substr(token.at, token.length);
    if (token.kind == reference::JsonToken::kNumber) {
      const double want = std::strtod(Narrow(written).c_str(), nullptr);
      double got = 0;
      const bool product = Product(out, at, got);
      FUZZ_CHECK(product || EngineLiteral(out, at, got));
      products = products || product;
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
  FUZZ_CHECK(has_prefix == products);
  return 0;
}
