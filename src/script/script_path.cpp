#include "script/script_path.h"

#include "win/wide_text.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsIdentifierStart(wchar_t c) {
  return c == L'_' || c == L'$' || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
         (c >= 0x80 && IsLetter(c));
}
bool IsIdentifierPart(wchar_t c) { return IsIdentifierStart(c) || IsDigit(c); }

// Each step reader starts at `at`, appends the step to `out` and returns true
// with `at` moved past it, or returns false.
bool ReadIdentifier(std::wstring_view path, size_t& at, std::wstring& out) {
  if (at >= path.size() || !IsIdentifierStart(path[at])) return false;
  const size_t start = at++;
  while (at < path.size() && IsIdentifierPart(path[at])) ++at;
  out.append(path.substr(start, at - start));
  return true;
}

bool ReadBracket(std::wstring_view path, size_t& at, std::wstring& out) {
  if (at >= path.size() || path[at] != L'[') return false;
  size_t i = at + 1;
  if (i < path.size() && IsDigit(path[i])) {
    const size_t start = i;
    while (i < path.size() && IsDigit(path[i])) ++i;
    if (i >= path.size() || path[i] != L']') return false;
    std::wstring_view digits = path.substr(start, i - start);
    while (digits.size() > 1 && digits[0] == L'0') digits.remove_prefix(1);
    out.append(L"[").append(digits).append(L"]");
    at = i + 1;
    return true;
  }
  if (i >= path.size() || (path[i] != L'\'' && path[i] != L'"')) return false;
  const wchar_t quote = path[i++];
  while (i < path.size() && path[i] != quote && path[i] != L'\\') ++i;
  if (i + 1 >= path.size() || path[i] != quote || path[i + 1] != L']') return false;
  out.append(path.substr(at, i + 2 - at));
  at = i + 2;
  return true;
}

}  // namespace

std::optional<std::wstring> ChainForStatement(std::wstring_view path) {
  std::wstring out;
  out.reserve(path.size());
  size_t at = 0;
  if (!ReadIdentifier(path, at, out) && !ReadBracket(path, at, out)) return std::nullopt;
  while (at < path.size()) {
    if (path[at] == L'.') {
      out.push_back(L'.');
      ++at;
      if (!ReadIdentifier(path, at, out)) return std::nullopt;
    } else if (!ReadBracket(path, at, out)) {
      return std::nullopt;
    }
  }
  return out;
}
