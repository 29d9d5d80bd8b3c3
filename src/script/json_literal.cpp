#include "script/json_literal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr int kMaxDepth = 512;

// A stretch of the text to put differently before the engine reads it.
// The stretch [at, at + length) of the text is put as `count` units of the
// checker's replacements from `from` on.
struct Edit {
  size_t at;
  size_t length;
  size_t from;
  size_t count;
};

// Plain integers are handed over as written: every engine with IEEE doubles
// reads an integer literal up to 2^53 exactly (each prefix of its digits is
// an exact double too). Any other number is handed over as its correctly
// rounded value in a form that IEEE arithmetic alone makes exact, whatever
// the engine's literal reader does with fractions and exponents (the legacy
// one is a unit in the last place off for some, reads 0 for 2.3e-308 and
// never returns on an exponent beyond about 2^31): see AppendEngineNumber.
constexpr char kLargestExact[] = "9007199254740992";  // 2^53
constexpr size_t kLargestExactDigits = sizeof kLargestExact - 1;
// The largest power of two written as one factor: 2^53, an exact literal.
constexpr int kLargestFactorPower = 53;
// Exponents longer than this are not read as numbers here: their value is
// far past either end of the double range whatever the mantissa.
constexpr size_t kMostExponentDigits = 4;

void AppendNarrow(std::string_view text, std::wstring& out) { out.append(text.begin(), text.end()); }

void AppendInteger(uint64_t n, std::wstring& out) {
  char digits[24];
  AppendNarrow({digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits)}, out);
}

// Appends a finite, non-zero double as an expression that evaluates to
// exactly it, m being the odd integer and q the power of two with
// value = m * 2^q:
//   an integer up to 2^53 in decimal;
//   (m*2^q) or (m/2^-q) where the power is a literal (up to 2^53);
//   else (m*2^r*str_pow[k]), str_pow[k] being 2^(53k-1074) (the helper
//   script's table, built exactly) and 0 <= r < 53.
// Each literal is an integer up to 2^53, so read exactly, and each product
// or quotient is exact: the value is a double and m*2^r is below 2^106.
void AppendExactExpression(double value, std::wstring& out) {
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  if (magnitude <= 9007199254740992.0 && std::floor(magnitude) == magnitude) {
    if (negative) out += L'-';
    AppendInteger(static_cast<uint64_t>(magnitude), out);
    return;
  }
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);
  auto m = static_cast<uint64_t>(std::ldexp(fraction, 53));
  int power = exponent - 53;  // magnitude = m * 2^power
  while ((m & 1) == 0) {
    m >>= 1;
    ++power;
  }
  out += L'(';
  if (negative) out += L'-';
  AppendInteger(m, out);
  if (power > 0 && power <= kLargestFactorPower) {
    out += L'*';
    AppendInteger(uint64_t{1} << power, out);
  } else if (power < 0 && -power <= kLargestFactorPower) {
    out += L'/';
    AppendInteger(uint64_t{1} << -power, out);
  } else {
    const int above_smallest = power + 1074;  // 0 and more: the value is a multiple of 2^-1074
    const int r = above_smallest % kLargestFactorPower;
    if (r > 0) {
      out += L'*';
      AppendInteger(uint64_t{1} << r, out);
    }
    out += L"*str_pow[";
    AppendInteger(static_cast<uint64_t>(above_smallest / kLargestFactorPower), out);
    out += L']';
  }
  out += L')';
}

// Appends what a number that is not a plain integer is handed over as: its
// correctly rounded value as an exact expression, 1e400 or -1e400 where it
// overflows (every IEEE reader reads those as the infinities), 0 or -0 where
// it is zero or underflows. `large`: the number is at least 1 in magnitude.
void AppendEngineNumber(std::string_view literal, bool large, std::wstring& out) {
  const bool negative = literal.front() == '-';
  const std::string_view magnitude = literal.substr(negative ? 1 : 0);
  double value = 0;
  const auto [end, error] = std::from_chars(magnitude.data(), magnitude.data() + magnitude.size(), value);
  if (error != std::errc() && error != std::errc::result_out_of_range) {
    AppendNarrow(literal, out);
    return;
  }
  if (error == std::errc() && value != 0 && !std::isinf(value)) {
    AppendExactExpression(negative ? -value : value, out);
    return;
  }
  if (negative) out += L'-';
  // Too large or too small to hold: a number of 1 and more cannot underflow.
  if (error == std::errc::result_out_of_range) {
    out += large ? L"1e400" : L"0";
  } else {
    out += value == 0 ? L"0" : L"1e400";
  }
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsHexDigit(wchar_t c) { return IsDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

class Checker {
 public:
  explicit Checker(std::wstring_view text, JsonListener* listener = nullptr)
      : text_(text), listener_(listener), rewrite_(listener == nullptr) {}

  bool Text() {
    bool in_object[kMaxDepth];  // per open container: an object (or an array)
    int depth = 0;
    for (;;) {
      if (listener_ && at_ >= next_check_) {
        if (!listener_->KeepGoing()) {
          stopped_ = true;
          return false;
        }
        next_check_ = at_ + kJsonCheckUnits;
      }
      // A value, or the opening of a container whose first value follows.
      SkipSpace();
      if (at_ == text_.size()) return false;
      const wchar_t c = text_[at_];
      if (c == L'{' || c == L'[') {
        if (depth == kMaxDepth) return false;
        const bool object = c == L'{';
        ++at_;
        if (listener_) listener_->Open(object);
        SkipSpace();
        if (!Take(object ? L'}' : L']')) {
          in_object[depth++] = object;
          if (object && !MemberName()) return false;
          continue;
        }
        if (listener_) listener_->Close();
      } else if (!Scalar()) {
        return false;
      }
      // A value is complete: close containers until a comma asks for the next.
      for (;;) {
        SkipSpace();
        if (depth == 0) return at_ == text_.size();
        const bool object = in_object[depth - 1];
        if (Take(L',')) {
          if (object && !MemberName()) return false;
          break;
        }
        if (!Take(object ? L'}' : L']')) return false;
        if (listener_) listener_->Close();
        --depth;
      }
    }
  }

  bool stopped() const { return stopped_; }

  const std::vector<Edit>& edits() const { return edits_; }
  const std::wstring& replacements() const { return replacements_; }

 private:
  void SkipSpace() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }

  bool Take(wchar_t c) {
    if (at_ == text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  bool Digits() {
    const size_t start = at_;
    while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    return at_ > start;
  }

  // A member's name and its colon.
  bool MemberName() {
    SkipSpace();
    const size_t start = at_ + 1;
    if (at_ == text_.size() || text_[at_] != L'"' || !String()) return false;
    if (listener_) listener_->Name(text_.substr(start, at_ - 1 - start));
    SkipSpace();
    return Take(L':');
  }

  bool Scalar() {
    const size_t start = at_ + 1;
    bool ok;
    switch (text_[at_]) {
      case L'"':
        if (!String()) return false;
        if (listener_) listener_->Scalar(true, text_.substr(start, at_ - 1 - start));
        return true;
      case L't':
        ok = Word(L"true");
        break;
      case L'f':
        ok = Word(L"false");
        break;
      case L'n':
        ok = Word(L"null");
        break;
      default:
        ok = Number();
    }
    if (ok && listener_) listener_->Scalar(false, {});
    return ok;
  }

  bool Word(std::wstring_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool String() {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const wchar_t c = text_[at_];
      if (c == L'"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == L'\\') {
        if (!Escape()) return false;
        continue;
      }
      if ((c == 0x2028 || c == 0x2029) && rewrite_) {
        const size_t from = replacements_.size();
        replacements_ += c == 0x2028 ? L"\\u2028" : L"\\u2029";
        edits_.push_back({at_, 1, from, replacements_.size() - from});
      }
      ++at_;
    }
    return false;
  }

  bool Escape() {
    ++at_;  // the backslash
    if (at_ == text_.size()) return false;
    const wchar_t c = text_[at_++];
    if (c == L'u') {
      for (int i = 0; i < 4; ++i, ++at_) {
        if (at_ == text_.size() || !IsHexDigit(text_[at_])) return false;
      }
      return true;
    }
    return c == L'"' || c == L'\\' || c == L'/' || c == L'b' || c == L'f' || c == L'n' || c == L'r' || c == L't';
  }

  bool Number() {
    const size_t start = at_;
    Take(L'-');
    if (at_ == text_.size()) return false;
    const size_t whole = at_;
    if (text_[at_] == L'0') {
      ++at_;
    } else if (!Digits()) {
      return false;
    }
    const size_t whole_end = at_;
    size_t fraction = at_, fraction_end = at_;
    if (Take(L'.')) {
      fraction = at_;
      if (!Digits()) return false;
      fraction_end = at_;
    }
    size_t exponent = at_, exponent_digits = at_;
    bool exponent_negative = false;
    if (at_ < text_.size() && (text_[at_] == L'e' || text_[at_] == L'E')) {
      ++at_;
      if (!Take(L'+')) exponent_negative = Take(L'-');
      exponent_digits = at_;
      if (!Digits()) return false;
    }
    const size_t end = at_;
    if (!rewrite_) return true;
    // A plain integer up to 2^53 stays as it is written.
    if (fraction_end == whole_end && exponent == end) {
      const size_t digits = whole_end - whole;
      if (digits < kLargestExactDigits ||
          (digits == kLargestExactDigits &&
           !std::lexicographical_compare(kLargestExact, kLargestExact + kLargestExactDigits,
                                         text_.begin() + whole, text_.begin() + whole_end))) {
        return true;
      }
    }
    // The power of ten just above the first significant digit, to tell an
    // overflow from an underflow where the value is out of range.
    size_t first = whole;
    while (first < fraction_end && (text_[first] == L'0' || text_[first] == L'.')) ++first;
    size_t x = exponent_digits;
    while (x < end && text_[x] == L'0') ++x;
    const bool long_exponent = end - x > kMostExponentDigits;
    long long written = long_exponent ? 1000000000 : 0;
    for (; !long_exponent && x < end; ++x) written = written * 10 + (text_[x] - L'0');
    if (exponent_negative) written = -written;
    const long long lead = first < whole_end ? static_cast<long long>(whole_end - first) + written
                                              : written - static_cast<long long>(first - fraction);
    Rewrite(start, end, lead > 0);
    return true;
  }

  // The number at [start, end) is handed over by value.
  // `large`: at least 1 in magnitude.
  void Rewrite(size_t start, size_t end, bool large) {
    literal_.clear();
    for (size_t i = start; i < end; ++i) literal_ += static_cast<char>(text_[i]);
    const size_t from = replacements_.size();
    AppendEngineNumber(literal_, large, replacements_);
    edits_.push_back({start, end - start, from, replacements_.size() - from});
  }

  std::wstring_view text_;
  JsonListener* listener_;
  // Whether the edits are gathered: a listener's reader keeps nothing of
  // them, and they would cost a copy and a conversion per number.
  bool rewrite_;
  size_t at_ = 0;
  size_t next_check_ = 0;
  bool stopped_ = false;
  std::vector<Edit> edits_;
  std::wstring replacements_;  // what the edits put, one after another
  std::string literal_;        // the number being rewritten
};

unsigned HexValue(wchar_t c) {
  if (IsDigit(c)) return c - L'0';
  return (c | 0x20) - L'a' + 10;
}

}  // namespace

bool MakeEngineLiteral(std::wstring& text) {
  Checker checker(text);
  if (!checker.Text()) return false;
  const std::vector<Edit>& edits = checker.edits();
  if (edits.empty()) return true;
  const std::wstring& replacements = checker.replacements();
  std::wstring out;
  out.reserve(text.size() + replacements.size());
  size_t from = 0;
  for (const Edit& edit : edits) {
    out.append(text, from, edit.at - from).append(replacements, edit.from, edit.count);
    from = edit.at + edit.length;
  }
  out.append(text, from, std::wstring::npos);
  text = std::move(out);
  return true;
}

JsonRead ReadJson(std::wstring_view text, JsonListener& listener) {
  Checker checker(text, &listener);
  if (checker.Text()) return JsonRead::kJson;
  return checker.stopped() ? JsonRead::kStopped : JsonRead::kNotJson;
}

std::wstring JsonStringValue(std::wstring_view written) {
  std::wstring value;
  value.reserve(written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    const wchar_t c = written[i];
    if (c != L'\\' || i + 1 == written.size()) {
      value += c;
      continue;
    }
    const wchar_t e = written[++i];
    switch (e) {
      case L'b': value += L'\b'; break;
      case L'f': value += L'\f'; break;
      case L'n': value += L'\n'; break;
      case L'r': value += L'\r'; break;
      case L't': value += L'\t'; break;
      case L'u': {
        unsigned unit = 0;
        for (size_t k = 0; k < 4 && i + 1 < written.size(); ++k) unit = unit * 16 + HexValue(written[++i]);
        value += static_cast<wchar_t>(unit);
        break;
      }
      default: value += e;  // the quote, the backslash or the slash
    }
  }
  return value;
}
