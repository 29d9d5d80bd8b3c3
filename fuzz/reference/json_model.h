// JSON as RFC 8259 defines it, written as a plain recursive recogniser for
// clarity rather than speed, to check the grammar check against. One rule is
// added to the RFC's: objects and arrays nest at most 512 deep (the RFC lets
// an implementation set such a limit).
//
// Recognise() returns the text's tokens in order, each with its kind, or
// nothing when the text is not JSON.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace reference {

struct JsonToken {
  enum Kind { kSpace, kPunctuation, kString, kNumber, kWord } kind;
  size_t at;
  size_t length;
};

class JsonRecogniser {
 public:
  explicit JsonRecogniser(std::wstring_view text) : text_(text) {}

  std::optional<std::vector<JsonToken>> Recognise() {
    Space();
    if (!Value(0)) return std::nullopt;
    Space();
    if (at_ != text_.size()) return std::nullopt;
    return tokens_;
  }

 private:
  static constexpr int kMostDepth = 512;

  bool More() const { return at_ < text_.size(); }
  wchar_t Peek() const { return More() ? text_[at_] : L'\0'; }
  static bool Digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

  void Emit(JsonToken::Kind kind, size_t from) {
    if (at_ > from) tokens_.push_back({kind, from, at_ - from});
  }

  // ws = *( %x20 / %x09 / %x0A / %x0D )
  void Space() {
    const size_t from = at_;
    while (More() && (Peek() == 0x20 || Peek() == 0x09 || Peek() == 0x0A || Peek() == 0x0D)) ++at_;
    Emit(JsonToken::kSpace, from);
  }

  bool Punctuation(wchar_t c) {
    if (!More() || Peek() != c) return false;
    ++at_;
    Emit(JsonToken::kPunctuation, at_ - 1);
    return true;
  }

  // value = false / null / true / object / array / number / string
  bool Value(int depth) {
    if (!More()) return false;
    switch (Peek()) {
      case L'{': return Object(depth + 1);
      case L'[': return Array(depth + 1);
      case L'"': return String();
      case L't': return Word(L"true");
      case L'f': return Word(L"false");
      case L'n': return Word(L"null");
      default: return Number();
    }
  }

  bool Word(std::wstring_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    const size_t from = at_;
    at_ += word.size();
    Emit(JsonToken::kWord, from);
    return true;
  }

  // object = begin-object [ member *( value-separator member ) ] end-object
  bool Object(int depth) {
    if (depth > kMostDepth) return false;
    Punctuation(L'{');
    Space();
    if (Punctuation(L'}')) return true;
    for (;;) {
      // member = string name-separator value
      if (Peek() != L'"' || !String()) return false;
      Space();
      if (!Punctuation(L':')) return false;
      Space();
      if (!Value(depth)) return false;
      Space();
      if (Punctuation(L'}')) return true;
      if (!Punctuation(L',')) return false;
      Space();
    }
  }

  // array = begin-array [ value *( value-separator value ) ] end-array
  bool Array(int depth) {
    if (depth > kMostDepth) return false;
    Punctuation(L'[');
    Space();
    if (Punctuation(L']')) return true;
    for (;;) {
      if (!Value(depth)) return false;
      Space();
      if (Punctuation(L']')) return true;
      if (!Punctuation(L',')) return false;
      Space();
    }
  }

  // number = [ minus ] int [ frac ] [ exp ]; int = zero / ( digit1-9 *DIGIT )
  // frac = decimal-point 1*DIGIT; exp = e [ minus / plus ] 1*DIGIT
  bool Number() {
    const size_t from = at_;
    if (Peek() == L'-') ++at_;
    if (Peek() == L'0') {
      ++at_;
    } else if (Peek() >= L'1' && Peek() <= L'9') {
      while (Digit(Peek())) ++at_;
    } else {
      return false;
    }
    if (Peek() == L'.') {
      ++at_;
      if (!Digit(Peek())) return false;
      while (Digit(Peek())) ++at_;
    }
    if (Peek() == L'e' || Peek() == L'E') {
      ++at_;
      if (Peek() == L'-' || Peek() == L'+') ++at_;
      if (!Digit(Peek())) return false;
      while (Digit(Peek())) ++at_;
    }
    Emit(JsonToken::kNumber, from);
    return true;
  }

  // string = quotation-mark *char quotation-mark
  // char = unescaped / escape ( %x22 / %x5C / %x2F / %x62 / %x66 / %x6E / %x72 / %x74 / %x75 4HEXDIG )
  // unescaped = %x20-21 / %x23-5B / %x5D-10FFFF (here: UTF-16 code units)
  bool String() {
    const size_t from = at_++;
    for (;;) {
      if (!More()) return false;
      const wchar_t c = text_[at_++];
      if (c == L'"') break;
      if (c < 0x20) return false;
      if (c != L'\\') continue;
      if (!More()) return false;
      const wchar_t e = text_[at_++];
      if (e == L'u') {
        for (int i = 0; i < 4; ++i) {
          if (!More()) return false;
          const wchar_t h = text_[at_++];
          if (!Digit(h) && !(h >= L'a' && h <= L'f') && !(h >= L'A' && h <= L'F')) return false;
        }
      } else if (std::wstring_view(L"\"\\/bfnrt").find(e) == std::wstring_view::npos) {
        return false;
      }
    }
    Emit(JsonToken::kString, from);
    return true;
  }

  std::wstring_view text_;
  size_t at_ = 0;
  std::vector<JsonToken> tokens_;
};

}  // namespace reference
