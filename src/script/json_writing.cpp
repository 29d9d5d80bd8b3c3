/*
 * Turns the helper script's marked text into its final form in one pass. Finish copies unmarked
 * stretches in bulk; at a mark it parses the header with ReadInteger, appends the string's units
 * or the NumberText of the rebuilt double, and resumes after the mark. FinishJson and FinishText
 * share that pass and differ only in whether strings are quoted and escaped.
 */
#include "script/json_writing.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr wchar_t kNumberMark = 0x0001;
constexpr wchar_t kStringMark = 0x0002;
constexpr wchar_t kBackslashMarker = 0x2400;

// The quote and backslash are absent because Finish tests them itself. Surrogates are absent too,
// so they pass through unchanged.
bool Escaped(wchar_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x604) || c == 0x70F ||
         c == 0x17B4 || c == 0x17B5 || (c >= 0x200C && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || c >= 0xFFF0;
}

void AppendEscape(wchar_t c, std::wstring& out) {
  switch (c) {
    case L'\b': out += L"\\b"; return;
    case L'\t': out += L"\\t"; return;
    case L'\n': out += L"\\n"; return;
    case L'\f': out += L"\\f"; return;
    case L'\r': out += L"\\r"; return;
    default: {
      static const wchar_t kHex[] = L"0123456789abcdef";
      const wchar_t escape[] = {L'\\', L'u', kHex[(c >> 12) & 15], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15],
                                kHex[c & 15]};
      out.append(escape, 6);
    }
  }
}

// A decimal integer of at most 10 digits, with a sign where `sign`.
bool ReadInteger(std::wstring_view text, size_t& at, bool sign, long long& value) {
  bool negative = false;
  if (sign && at < text.size() && text[at] == L'-') {
    negative = true;
    ++at;
  }
  const size_t from = at;
  value = 0;
  // Ten digits cannot overflow a long long. An eleventh is left unread, so the caller finds it
  // where it expects a delimiter and refuses the mark.
  while (at < text.size() && text[at] >= L'0' && text[at] <= L'9' && at - from < 10) {
    value = value * 10 + (text[at++] - L'0');
  }
  if (at == from) return false;
  if (negative) value = -value;
  return true;
}

}  // namespace

std::wstring NumberText(double value) {
  if (std::isnan(value)) return L"NaN";
  if (std::isinf(value)) return value < 0 ? L"-Infinity" : L"Infinity";
  // Also catches -0, which compares equal to 0 and so gets no sign.
  if (value == 0) return L"0";
  // The shortest digits d1..dk and the point's place n: value = 0.d1..dk x 10^n.
  char buffer[40];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<size_t>(written.ptr - buffer));
  const size_t e = scientific.find('e');
  std::string digits;
  for (size_t i = 0; i < e; ++i) {
    if (scientific[i] != '.') digits += scientific[i];
  }
  int exponent = 0;
  const char* from = scientific.data() + e + 1;
  // std::from_chars accepts a minus sign but not a plus.
  if (*from == '+') ++from;
  std::from_chars(from, scientific.data() + scientific.size(), exponent);
  // Scientific form has one digit before the point, hence the one: 1500 is 1.5e+03, so digits
  // "15", k = 2 and n = 4.
  const int n = exponent + 1;
  const int k = static_cast<int>(digits.size());
  std::string text = value < 0 ? "-" : "";
  // With n = 4 and k = 2, "15" gains two zeros and becomes 1500.
  if (k <= n && n <= 21) {
    text.append(digits).append(static_cast<size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    // Here n < k, so the point falls inside the digits: "125" with n = 2 gives 12.5.
    text.append(digits, 0, static_cast<size_t>(n)).append(1, '.').append(digits, static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    // 0.015 has digits "15" and n = -1, so one zero follows "0.". At n = -6 the exponent form
    // takes over, as in 1.5e-7.
    text.append("0.").append(static_cast<size_t>(-n), '0').append(digits);
  } else {
    text.append(digits, 0, 1);
    if (k > 1) text.append(1, '.').append(digits, 1);
    text.append(n - 1 < 0 ? "e-" : "e+").append(std::to_string(std::abs(n - 1)));
  }
  return std::wstring(text.begin(), text.end());
}

namespace {

// Both finishes: a string goes into `out` quoted and escaped where `json`,
// else as its units.
bool Finish(std::wstring_view raw, bool unmark, bool json, std::wstring& out) {
  // `raw` must not view `out`, whose contents are lost here.
  out.clear();
  out.reserve(raw.size() + raw.size() / 8);
  size_t plain = 0;  // the start of the stretch not yet copied
  for (size_t at = 0; at < raw.size(); ++at) {
    const wchar_t c = raw[at];
    if (c == kStringMark) {
      out.append(raw, plain, at - plain);
      size_t i = at + 1;
      long long length = 0;
      // The length check keeps the jump below within `raw`; i < raw.size() is already known, so
      // the subtraction cannot wrap.
      if (!ReadInteger(raw, i, false, length) || i == raw.size() || raw[i] != kStringMark ||
          static_cast<unsigned long long>(length) > raw.size() - i - 1) {
        return false;
      }
      const std::wstring_view text = raw.substr(i + 1, static_cast<size_t>(length));
      if (json) out += L'"';
      size_t from = 0;
      for (size_t k = 0; k < text.size(); ++k) {
        const wchar_t u = text[k];
        // Units that need no change stay in the pending stretch. Without `json`, only a marker to
        // be unmarked gets past this line.
        if (!(unmark && u == kBackslashMarker) && (!json || (u != L'"' && u != L'\\' && !Escaped(u)))) continue;
        out.append(text, from, k - from);
        if (u == L'"' || u == L'\\') {
          out += L'\\';
          out += u;
        } else if (u == kBackslashMarker) {
          // Not doubled, unlike a real backslash, so in JSON it forms an escape with the units
          // after it.
          out += L'\\';
        } else {
          AppendEscape(u, out);
        }
        from = k + 1;
      }
      out.append(text, from, std::wstring_view::npos);
      if (json) out += L'"';
      // Lands on the string's last unit, or on the closing mark if it is empty, and the loop steps
      // past it. Mark characters inside a string are therefore never parsed as marks.
      at = i + static_cast<size_t>(length);
      plain = at + 1;
    } else if (c == kNumberMark) {
      out.append(raw, plain, at - plain);
      size_t i = at + 1;
      long long hi = 0, lo = 0, power = 0;
      const bool negative = i < raw.size() && raw[i] == L'-';
      if (negative) ++i;
      if (!ReadInteger(raw, i, false, hi) || i == raw.size() || raw[i++] != L':' ||
          !ReadInteger(raw, i, false, lo) || i == raw.size() || raw[i++] != L':' ||
          !ReadInteger(raw, i, true, power) || i == raw.size() || raw[i] != kNumberMark) {
        return false;
      }
      // The constant is 2^26. For 1.5 the mark holds 0:3:-1, and 3 * 2^-1 = 1.5.
      const double value = std::ldexp(static_cast<double>(hi * 67108864 + lo), static_cast<int>(power));
      out += NumberText(negative ? -value : value);
      at = i;
      plain = at + 1;
    }
  }
  // `plain` is at most raw.size(), where this appends nothing.
  out.append(raw, plain, std::wstring_view::npos);
  return true;
}

}  // namespace

bool FinishJson(std::wstring_view raw, bool unmark, std::wstring& out) { return Finish(raw, unmark, true, out); }

// Number marks still become number text; only the treatment of strings differs.
bool FinishText(std::wstring_view raw, bool unmark, std::wstring& out) { return Finish(raw, unmark, false, out); }
