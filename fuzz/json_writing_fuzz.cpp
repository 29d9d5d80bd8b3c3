// The finish of the writer's raw JSON text (json_writing.h).
//
// The first 8 bytes are a double: its text (NumberText) reads back as the
// same bits with glibc's strtod, has no more significant digits than the
// shortest form std::to_chars finds, and is a JSON number when the double is
// finite; and it survives a number mark that FinishJson turns into that text.
// The rest, one byte a UTF-16 unit, is the units of a string: the finished
// text is JSON by a recogniser written from RFC 8259 alone, its string holds
// no character that must be escaped, and it reads back as those units.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "fuzz_check.h"
#include "reference/json_model.h"
#include "script/json_writing.h"

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

size_t SignificantDigits(const std::string& text) {
  const size_t e = text.find_first_of("eE");
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c >= '0' && c <= '9') digits += c;
  }
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  const size_t last = digits.find_last_not_of('0');
  return last - first + 1;
}

// The number mark of |value| as the helper script writes it.
std::wstring Mark(double value) {
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);
  auto m = static_cast<uint64_t>(std::ldexp(fraction, 53));
  int k = exponent - 53;
  while (k < -1074) {
    m >>= 1;
    ++k;
  }
  const std::string mark = std::string(value < 0 ? "-" : "") + std::to_string(m >> 26) + ":" +
                           std::to_string(m & ((uint64_t{1} << 26) - 1)) + ":" + std::to_string(k);
  return L"\x01" + std::wstring(mark.begin(), mark.end()) + L"\x01";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 8) {
    double value;
    std::memcpy(&value, data, sizeof value);
    const std::string text = Narrow(NumberText(value));
    if (std::isfinite(value)) {
      const double back = std::strtod(text.c_str(), nullptr);
      FUZZ_CHECK(back == value);
      char shortest[40];
      const auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
      FUZZ_CHECK(SignificantDigits(text) <= SignificantDigits(std::string(shortest, end)));
      FUZZ_CHECK(text.find_first_not_of("-0123456789.e+") == std::string::npos);
      if (value != 0) {
        std::wstring finished;
        FUZZ_CHECK(FinishJson(L"[" + Mark(value) + L"]", false, finished));
        FUZZ_CHECK(Narrow(finished) == "[" + text + "]");
      }
    }
    data += 8;
    size -= 8;
  }
  // The rest, one unit a byte, as the string of an array with a number: the
  // finished text is JSON (the reference recogniser), and its string reads
  // back (escapes undone) as the units.
  const std::wstring units(data, data + size);
  const std::wstring raw = L"[\x02" + std::to_wstring(units.size()) + L"\x02" + units + L",1]";
  std::wstring finished;
  FUZZ_CHECK(FinishJson(raw, false, finished));
  const auto tokens = reference::JsonRecogniser(finished).Recognise();
  FUZZ_CHECK(tokens.has_value());
  FUZZ_CHECK(tokens->size() == 5 && (*tokens)[1].kind == reference::JsonToken::kString);
  std::wstring read;
  for (size_t i = (*tokens)[1].at + 1; i + 1 < (*tokens)[1].at + (*tokens)[1].length; ++i) {
    if (finished[i] != L'\\') {
      FUZZ_CHECK(finished[i] >= 0x20 && !(finished[i] >= 0x7F && finished[i] <= 0x9F));
      read += finished[i];
      continue;
    }
    const wchar_t e = finished[++i];
    const std::wstring_view shorts = L"\"\\/bfnrt", meant = L"\"\\/\b\f\n\r\t";
    if (e == L'u') {
      read += static_cast<wchar_t>(std::wcstol(finished.substr(i + 1, 4).c_str(), nullptr, 16));
      i += 4;
    } else {
      read += meant[shorts.find(e)];
    }
  }
  FUZZ_CHECK(read == units);
  // A mark cut short is refused, not read past.
  FUZZ_CHECK(!FinishJson(L"[\x02" + std::to_wstring(units.size() + 1) + L"\x02" + units, false, finished));
  return 0;
}
