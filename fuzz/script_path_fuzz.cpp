// Script paths: ChainForStatement against the path grammar, written as a
// loop over steps: an identifier or a bracket step first, then steps that
// are ".identifier" or a bracket step; a bracket holds decimal digits (given
// back without leading zeros) or a member name in apostrophes or double
// quotes that holds neither that quote nor a backslash. Anything else, the
// empty path included, is not a chain.
#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>

#include "fuzz_check.h"
#include "script/script_path.h"
#include "win/wide_text.h"

namespace {

bool Digit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool Starts(wchar_t c) {
  const bool ascii_letter = (c | 0x20) >= L'a' && (c | 0x20) <= L'z';
  return ascii_letter || c == L'_' || c == L'$' || (c >= 0x80 && IsLetter(c));
}

std::optional<std::wstring> Chain(std::wstring_view path) {
  if (path.empty()) return std::nullopt;
  std::wstring out;
  size_t i = 0;
  bool first = true;
  while (i < path.size()) {
    const bool dotted = !first && path[i] == L'.';
    if (dotted || (first && Starts(path[i]))) {
      if (dotted) out += path[i++];
      if (i >= path.size() || !Starts(path[i])) return std::nullopt;
      while (i < path.size() && (Starts(path[i]) || Digit(path[i]))) out += path[i++];
    } else if (path[i] == L'[') {
      const size_t close = path.find(L']', i);
      if (close == std::wstring_view::npos) return std::nullopt;
      const std::wstring_view inside = path.substr(i + 1, close - i - 1);
      const bool index = !inside.empty() && inside.find_first_not_of(L"0123456789") == std::wstring_view::npos;
      if (index) {
        const size_t nonzero = inside.find_first_not_of(L'0');
        out += L"[";
        out += nonzero == std::wstring_view::npos ? std::wstring_view(L"0") : inside.substr(nonzero);
        out += L"]";
        i = close + 1;
      } else {
        // A quoted name: the closing quote must stand right before a ']'.
        if (inside.empty() || (inside[0] != L'\'' && inside[0] != L'"')) return std::nullopt;
        const wchar_t quote = inside[0];
        const size_t end = path.find_first_of(std::wstring{quote, L'\\'}, i + 2);
        if (end == std::wstring_view::npos || path[end] != quote || end + 1 >= path.size() || path[end + 1] != L']') {
          return std::nullopt;
        }
        out += path.substr(i, end + 2 - i);
        i = end + 2;
      }
    } else {
      return std::nullopt;
    }
    first = false;
  }
  return out;
}

// Mostly the characters the grammar speaks of, and a few letters and
// non-letters beyond ASCII; a byte above 0xE0 brings a raw 16-bit unit.
std::wstring PathFrom(FuzzedDataProvider& in) {
  static constexpr wchar_t kUnits[] = {L'a',  L'Z',  L'_',    L'$',    L'0',    L'1',    L'9',    L'.',
                                       L'[',  L']',  L'\'',   L'"',    L'\\',   L' ',    L'(',    L'+',
                                       L'x',  L'7',  0x4E2D,  0x00E9,  0x3000,  0x0660,  0xD800,  0x2400};
  std::wstring path;
  const size_t length = in.ConsumeIntegralInRange<size_t>(0, 40);
  while (path.size() < length && in.remaining_bytes() > 0) {
    const uint8_t b = in.ConsumeIntegral<uint8_t>();
    path += b < 0xE0 ? kUnits[b % (sizeof kUnits / sizeof kUnits[0])] : static_cast<wchar_t>(in.ConsumeIntegral<uint16_t>());
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  while (in.remaining_bytes() > 0) {
    const std::wstring path = PathFrom(in);
    FUZZ_CHECK(ChainForStatement(path) == Chain(path));
  }
  return 0;
}
