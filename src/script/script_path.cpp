/*
 * Reads a path text into a list of access steps and writes such a list back as text. PathSteps
 * moves two step readers from left to right over one shared position and gives either the steps of
 * the whole text or nothing. On those steps, StatementOf rebuilds the chain, WalksAsInStatement
 * decides whether a step can be read without a statement, and IndexOf converts an index, but only
 * after that decision was true. Nothing is kept between calls.
 */
#include "script/script_path.h"

#include "win/wide_text.h"

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsIdentifierStart(wchar_t c) {
  return c == L'_' || c == L'$' || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
         (c >= 0x80 && IsLetter(c));
}
bool IsIdentifierPart(wchar_t c) { return IsIdentifierStart(c) || IsDigit(c); }

// Each step reader starts at `at`, appends the step to `steps` and returns
// true with `at` moved past it, or returns false.
bool ReadIdentifier(std::wstring_view path, size_t& at, std::vector<PathStep>& steps) {
  // A refusal leaves `at` where it was, so PathSteps can try ReadBracket at the same place.
  if (at >= path.size() || !IsIdentifierStart(path[at])) return false;
  const size_t start = at++;
  while (at < path.size() && IsIdentifierPart(path[at])) ++at;
  steps.push_back({PathStep::kIdentifier, std::wstring(path.substr(start, at - start))});
  return true;
}

bool ReadBracket(std::wstring_view path, size_t& at, std::vector<PathStep>& steps) {
  if (at >= path.size() || path[at] != L'[') return false;
  size_t i = at + 1;
  if (i < path.size() && IsDigit(path[i])) {
    const size_t start = i;
    while (i < path.size() && IsDigit(path[i])) ++i;
    // Digits must run right up to the bracket: [12a] and an unclosed [12 are both refused.
    if (i >= path.size() || path[i] != L']') return false;
    // Zeros go from the front while more than one digit is left, so 007 becomes 7 and 000 becomes
    // 0.
    std::wstring_view digits = path.substr(start, i - start);
    while (digits.size() > 1 && digits[0] == L'0') digits.remove_prefix(1);
    steps.push_back({PathStep::kIndex, std::wstring(digits)});
    at = i + 1;
    return true;
  }
  if (i >= path.size() || (path[i] != L'\'' && path[i] != L'"')) return false;
  const wchar_t quote = path[i++];
  const size_t start = i;
  while (i < path.size() && path[i] != quote && path[i] != L'\\') ++i;
  // The scan also stops at a backslash, which fails the quote comparison here, so a name with an
  // escape is refused. Testing i + 1 first covers both reads. An empty name, [''], passes.
  if (i + 1 >= path.size() || path[i] != quote || path[i + 1] != L']') return false;
  steps.push_back({PathStep::kName, std::wstring(path.substr(start, i - start)), quote});
  at = i + 2;
  return true;
}

// The words of the dialect and of its successors that cannot follow a full
// stop in a statement (the reserved words, the future reserved words and the
// literals), so a step by such a name is left to a statement.
bool IsReservedWord(std::wstring_view word) {
  // A word added here must fit the length and first-letter test below, or it is never compared.
  static constexpr std::wstring_view kWords[] = {
      L"abstract", L"boolean",  L"break",     L"byte",       L"case",       L"catch",     L"char",
      L"class",    L"const",    L"continue",  L"debugger",   L"default",    L"delete",    L"do",
      L"double",   L"else",     L"enum",      L"export",     L"extends",    L"false",     L"final",
      L"finally",  L"float",    L"for",       L"function",   L"goto",       L"if",        L"implements",
      L"import",   L"in",       L"instanceof", L"int",       L"interface",  L"let",       L"long",
      L"native",   L"new",      L"null",      L"package",    L"private",    L"protected", L"public",
      L"return",   L"short",    L"static",    L"super",      L"switch",     L"synchronized", L"this",
      L"throw",    L"throws",   L"transient", L"true",       L"try",        L"typeof",    L"var",
      L"void",     L"volatile", L"while",     L"with",       L"yield",
  };
  // All of them are lower-case ASCII words of 2 to 12 letters.
  if (word.size() < 2 || word.size() > 12 || word[0] < L'a' || word[0] > L'z') return false;
  for (std::wstring_view reserved : kWords) {
    if (word == reserved) return true;
  }
  return false;
}

}  // namespace

// Only the first step may be an identifier without a full stop: a.b[0] is read, while a..b, a[0]b
// and a trailing full stop are refused.
std::optional<std::vector<PathStep>> PathSteps(std::wstring_view path) {
  std::vector<PathStep> steps;
  steps.reserve(4);
  size_t at = 0;
  if (!ReadIdentifier(path, at, steps) && !ReadBracket(path, at, steps)) return std::nullopt;
  while (at < path.size()) {
    if (path[at] == L'.') {
      ++at;
      if (!ReadIdentifier(path, at, steps)) return std::nullopt;
    } else if (!ReadBracket(path, at, steps)) {
      return std::nullopt;
    }
  }
  return steps;
}

std::wstring StatementOf(const std::vector<PathStep>& steps) {
  std::wstring out;
  for (size_t i = 0; i < steps.size(); ++i) {
    const PathStep& step = steps[i];
    switch (step.kind) {
      case PathStep::kIdentifier:
        if (i > 0) out.push_back(L'.');
        out.append(step.text);
        break;
      case PathStep::kName:
        // The name holds neither its own quote nor a backslash, so it needs no escaping inside the
        // same quote.
        out.append(L"[").append(1, step.quote).append(step.text).append(1, step.quote).append(L"]");
        break;
      case PathStep::kIndex:
        out.append(L"[").append(step.text).append(L"]");
        break;
    }
  }
  return out;
}

std::optional<std::wstring> ChainForStatement(std::wstring_view path) {
  const auto steps = PathSteps(path);
  if (!steps) return std::nullopt;
  // Rebuilt from the steps instead of returning `path`, so that list[010] goes out as list[10].
  return StatementOf(*steps);
}

bool WalksAsInStatement(const PathStep& step) {
  switch (step.kind) {
    case PathStep::kIdentifier:
      return !IsReservedWord(step.text);
    case PathStep::kName:
      for (wchar_t c : step.text) {
        if (c < 0x20 || c == 0x2028 || c == 0x2029) return false;
      }
      return true;
    case PathStep::kIndex:
      return step.text.size() <= 9;
  }
  return false;
}

// Nine digits give at most 999999999, which fits in int32_t; a longer text could overflow. For 120
// the value runs 1, 12, 120.
int32_t IndexOf(const PathStep& step) {
  int32_t index = 0;
  for (wchar_t c : step.text) index = index * 10 + (c - L'0');
  return index;
}
