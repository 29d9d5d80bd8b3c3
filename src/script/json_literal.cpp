#include "script/json_literal.h"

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
struct Edit {
  size_t at;
  size_t length;
  std::wstring with;
};

// The engine's literal reader (measured): it gathers every digit of the
// mantissa into one number D and reads D x 10^X, X being the written exponent
// less the count of fraction digits; for X < 0 it divides by 10^-X, which is
// Infinity past 10^308. So it reads 0 for any X below -308, NaN for a zero
// times 10^309 and more, loses precision once D has more digits than a
// double holds (Infinity past 309 of them), and with an exponent beyond
// about 2^31 reads wrong values or never returns. A literal within these
// bounds reads as its value, to the engine's usual last-digit precision.
constexpr int kMostDigits = 17;
constexpr int kLowestScale = -308;
constexpr int kHighestLead = 308;  // the value below 10^308
// Exponents longer than this are not read as numbers here: their value is
// far past either end of the double range whatever the mantissa.
constexpr size_t kMostExponentDigits = 4;

// 2^-1074, the smallest double, built from integers that any engine reads
// exactly: 2^53 twenty times, then 2^14. No literal reaches it.
constexpr wchar_t kSmallestName[] = L"str_min";
std::wstring SmallestSetup() {
  std::wstring chain = std::wstring(kSmallestName) + L" = 1";
  for (int i = 0; i < 20; ++i) chain += L"/9007199254740992";
  return chain + L"/16384, ";
}

std::wstring Widen(std::string_view text) { return std::wstring(text.begin(), text.end()); }

// What one number of the text is handed over as when its literal is not one
// the engine reads right: the value, correctly rounded, as
//   1e400 or -1e400 where it overflows (what the engine reads for those),
//   0 or -0 where it underflows,
//   its shortest literal where the engine reads that one right,
//   and otherwise (below about 10^-291) an exact product of integers and
//   2^-1074 (`tiny` is then set: the text must define that number first).
// `large`: the number is at least 1 in magnitude.
std::wstring EngineNumber(std::string_view literal, bool large, bool& tiny) {
  const bool negative = literal.front() == '-';
  const std::string_view magnitude = literal.substr(negative ? 1 : 0);
  const std::wstring sign = negative ? L"-" : L"";
  double value = 0;
  const auto [end, error] = std::from_chars(magnitude.data(), magnitude.data() + magnitude.size(), value);
  // Too large or too small to hold: a number of 1 and more cannot underflow.
  if (error == std::errc::result_out_of_range) return sign + (large ? L"1e400" : L"0");
  if (error != std::errc() || end != magnitude.data() + magnitude.size()) return Widen(literal);
  if (value == 0) return sign + L"0";
  if (std::isinf(value)) return sign + L"1e400";
  // The shortest form, unless it writes a large integer out in more digits
  // than a double holds: then the scientific one.
  char shortest[40];
  auto written = std::to_chars(shortest, shortest + sizeof shortest, value);
  std::string_view text(shortest, static_cast<size_t>(written.ptr - shortest));
  if (text.find('e') == std::string_view::npos && text.find_first_not_of("0.") != std::string_view::npos &&
      text.size() - text.find_first_not_of("0.") > kMostDigits) {
    written = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    text = std::string_view(shortest, static_cast<size_t>(written.ptr - shortest));
  }
  // The shortest literal's scale: its exponent less its fraction digits.
  const size_t e = text.find('e');
  const std::string_view mantissa = text.substr(0, e);
  const size_t point = mantissa.find('.');
  const int fraction = point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  int exponent = 0;
  if (e != std::string_view::npos) {
    const char* from = text.data() + e + 1;
    if (*from == '+') ++from;
    std::from_chars(from, text.data() + text.size(), exponent);
  }
  if (exponent - fraction >= kLowestScale) return sign + Widen(text);
  // value = m * 2^q: m * 2^(q+1074) * 2^-1074, every product exact.
  int q = 0;
  const double fraction_part = std::frexp(value, &q);
  auto m = static_cast<uint64_t>(std::ldexp(fraction_part, 53));
  q -= 53;
  while ((m & 1) == 0) {
    m >>= 1;
    ++q;
  }
  int up = q + 1074;
  for (; up > 0 && m < (uint64_t{1} << 52); --up) m <<= 1;  // as much of the power as the integer holds
  std::wstring product = L"(" + sign + std::to_wstring(m);
  for (; up > 0; up -= 53) product += L"*" + std::to_wstring(uint64_t{1} << (up > 53 ? 53 : up));
  tiny = true;
  return product + L"*" + kSmallestName + L")";
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsHexDigit(wchar_t c) { return IsDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

class Checker {
 public:
  explicit Checker(std::wstring_view text, JsonListener* listener = nullptr) : text_(text), listener_(listener) {}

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
  bool tiny() const { return tiny_; }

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
      if (c == 0x2028) edits_.push_back({at_, 1, L"\\u2028"});
      if (c == 0x2029) edits_.push_back({at_, 1, L"\\u2029"});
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
    bool zero = false;
    if (text_[at_] == L'0') {
      ++at_;
      zero = true;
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
    // The mantissa's significant digits: from its first non-zero digit on.
    size_t first = whole;
    while (first < fraction_end && (text_[first] == L'0' || text_[first] == L'.')) ++first;
    const bool all_zero = first == fraction_end;
    const size_t fraction_digits = fraction_end - fraction;
    const size_t significant = all_zero ? 0 : fraction_end - first - (first < whole_end && fraction_end > whole_end);
    // The written exponent; one too long to matter is taken as 10^9.
    size_t x = exponent_digits;
    while (x < end && text_[x] == L'0') ++x;
    const bool long_exponent = end - x > kMostExponentDigits;
    long long written = long_exponent ? 1000000000 : 0;
    for (; !long_exponent && x < end; ++x) written = written * 10 + (text_[x] - L'0');
    if (exponent_negative) written = -written;
    // The scale the engine applies: the exponent less the fraction digits.
    const long long scale = written - static_cast<long long>(fraction_digits);
    if (all_zero) {
      // The engine refuses a zero with an exponent but no fraction, and
      // reads NaN for a zero scaled past 10^308.
      if (zero && fraction_digits == 0) {
        if (exponent != end) edits_.push_back({exponent, end - exponent, L""});
      } else if (scale > -kLowestScale || scale < kLowestScale) {
        edits_.push_back({start, end - start, text_[start] == L'-' ? L"-0" : L"0"});
      }
      return true;
    }
    // The power of ten just above the first significant digit.
    const long long lead = first < whole_end ? static_cast<long long>(whole_end - first) + written
                                              : written - static_cast<long long>(first - fraction);
    if (long_exponent || significant > kMostDigits || scale < kLowestScale || lead > kHighestLead) {
      Rewrite(start, end, lead > 0);
    }
    return true;
  }

  // The number at [start, end) is handed over by value.
  // `large`: at least 1 in magnitude.
  void Rewrite(size_t start, size_t end, bool large) {
    std::string literal;
    literal.reserve(end - start);
    for (size_t i = start; i < end; ++i) literal += static_cast<char>(text_[i]);
    edits_.push_back({start, end - start, EngineNumber(literal, large, tiny_)});
  }

  std::wstring_view text_;
  JsonListener* listener_;
  size_t at_ = 0;
  size_t next_check_ = 0;
  bool stopped_ = false;
  std::vector<Edit> edits_;
  bool tiny_ = false;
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
  std::wstring out;
  size_t grown = 0;
  for (const Edit& edit : edits) grown += edit.with.size();
  // The number 2^-1074 that tiny values are products of, set before the
  // value is read: the engine evaluates "(" + text + ")".
  if (checker.tiny()) out = SmallestSetup();
  out.reserve(out.size() + text.size() + grown);
  size_t from = 0;
  for (const Edit& edit : edits) {
    out.append(text, from, edit.at - from).append(edit.with);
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
