#include "script/json_literal.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaxDepth = 512;

// A stretch of the text to put differently before the engine reads it.
struct Edit {
  size_t at;
  size_t length;
  std::wstring_view with;
};

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsHexDigit(wchar_t c) { return IsDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

class Checker {
 public:
  explicit Checker(std::wstring_view text) : text_(text) {}

  bool Text() {
    bool in_object[kMaxDepth];  // per open container: an object (or an array)
    int depth = 0;
    for (;;) {
      // A value, or the opening of a container whose first value follows.
      SkipSpace();
      if (at_ == text_.size()) return false;
      const wchar_t c = text_[at_];
      if (c == L'{' || c == L'[') {
        if (depth == kMaxDepth) return false;
        const bool object = c == L'{';
        ++at_;
        SkipSpace();
        if (!Take(object ? L'}' : L']')) {
          in_object[depth++] = object;
          if (object && !MemberName()) return false;
          continue;
        }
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
        --depth;
      }
    }
  }

  const std::vector<Edit>& edits() const { return edits_; }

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
    if (at_ == text_.size() || text_[at_] != L'"' || !String()) return false;
    SkipSpace();
    return Take(L':');
  }

  bool Scalar() {
    switch (text_[at_]) {
      case L'"':
        return String();
      case L't':
        return Word(L"true");
      case L'f':
        return Word(L"false");
      case L'n':
        return Word(L"null");
      default:
        return Number();
    }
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
    Take(L'-');
    if (at_ == text_.size()) return false;
    bool zero = false;
    if (text_[at_] == L'0') {
      ++at_;
      zero = true;
    } else if (!Digits()) {
      return false;
    }
    bool fraction = false;
    if (Take(L'.')) {
      if (!Digits()) return false;
      fraction = true;
    }
    if (at_ < text_.size() && (text_[at_] == L'e' || text_[at_] == L'E')) {
      const size_t exponent = at_++;
      if (!Take(L'+')) Take(L'-');
      if (!Digits()) return false;
      if (zero && !fraction) edits_.push_back({exponent, at_ - exponent, L""});
    }
    return true;
  }

  std::wstring_view text_;
  size_t at_ = 0;
  std::vector<Edit> edits_;
};

}  // namespace

bool MakeEngineLiteral(std::wstring& text) {
  Checker checker(text);
  if (!checker.Text()) return false;
  const std::vector<Edit>& edits = checker.edits();
  if (edits.empty()) return true;
  std::wstring out;
  size_t grown = 0;
  for (const Edit& edit : edits) grown += edit.with.size();
  out.reserve(text.size() + grown);
  size_t from = 0;
  for (const Edit& edit : edits) {
    out.append(text, from, edit.at - from).append(edit.with);
    from = edit.at + edit.length;
  }
  out.append(text, from, std::wstring::npos);
  text = std::move(out);
  return true;
}
