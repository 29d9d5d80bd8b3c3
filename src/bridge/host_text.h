// HostText: a text of the host's, GBK (code page 936) bytes, that is searched,
// split and compared in whole characters only.
//
// GBK's double-byte characters have trail bytes that are ASCII letters and
// lead bytes of other characters, so a byte-wise search finds what is not
// there: "天气" (CC EC C6 F8) is found in "疤炱鳣" (B0 CC EC C6 F8 40), one byte
// off. Every search here matches only where a character begins and ends
// (base/gbk_text.h, the one GBK rule); the byte-wise members of std::string
// that can cut a character (find, substr, operator[], ...) are not members
// and name the ones to use instead when called.
//
// Encodings:
//   - A literal in the sources is GBK already (the kit compiles with
//     -fexec-charset=GBK): HostText t = "天气"; it may hold only characters
//     GBK has, or the compiler stops with "converting to execution character
//     set: Invalid or incomplete multibyte or wide character".
//   - Text from elsewhere (or a u8"" literal) is converted explicitly: FromUtf8 and FromUtf16
//     write "?" for a character GBK lacks (an emoji, ☀); FromUtf8Checked and
//     FromUtf16Checked also say which ones were lost.
//   - ToUtf8, ToUtf16: for people and for other libraries. Text for people
//     (the test host's and the simulator's messages, a call's ToString, the
//     GoogleTest printer below) is UTF-8.
//   - Gbk(), and the conversion to const GbkText&: the bytes as the host
//     takes them (HostApi's parameters, packets, files).
#pragma once

#include <compare>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace host_text_detail {
template <typename...>
inline constexpr bool kNever = false;
}  // namespace host_text_detail

class HostText {
 public:
  static constexpr size_t npos = std::string_view::npos;

  HostText() = default;
  HostText(const char* gbk) : bytes_(gbk ? gbk : "") {}  // a literal: GBK bytes already
  HostText(GbkText gbk) : bytes_(std::move(gbk)) {}       // GBK bytes, as the host gave them
  explicit HostText(std::string_view gbk) : bytes_(gbk) {}

  // ---- the bytes, for the host ----
  const GbkText& Gbk() const { return bytes_; }
  // The bytes themselves, for what fills them (a packet reader reusing the
  // block a record's text already has).
  GbkText& GbkBytes() { return bytes_; }
  operator const GbkText&() const { return bytes_; }
  size_t ByteLength() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }

  // ---- in whole characters ----
  // The byte offset where `needle` first begins at or after `from`, at a
  // character's start, or npos. An empty needle is found at once.
  size_t Find(const HostText& needle, size_t from = 0) const;
  bool Contains(const HostText& needle) const { return Find(needle) != npos; }
  // Letters of any case alike: ASCII and GBK's full-width Latin, Greek and Cyrillic.
  bool ContainsIgnoringCase(const HostText& needle) const;
  bool StartsWith(const HostText& prefix) const;
  bool EndsWith(const HostText& suffix) const;
  // Cut at every `separator`; empty parts between two separators are kept,
  // a final empty one is not (SplitGbk).
  std::vector<HostText> Split(const HostText& separator) const;
  // Every `needle` (non-empty) replaced by `with`, left to right.
  HostText Replace(const HostText& needle, const HostText& with) const;
  // Its characters, each one or two bytes (a byte that begins no whole
  // character is one of its own).
  std::vector<HostText> Characters() const;
  size_t CharacterCount() const;
  // The characters from the `first` to before the `end`th (counted in characters).
  HostText Characters(size_t first, size_t end) const;

  HostText& operator+=(const HostText& more) {
    bytes_ += more.bytes_;
    return *this;
  }
  friend HostText operator+(HostText a, const HostText& b) { return a += b; }
  // Equal bytes are equal characters; the order is by character codes.
  friend bool operator==(const HostText& a, const HostText& b) { return a.bytes_ == b.bytes_; }
  friend std::strong_ordering operator<=>(const HostText& a, const HostText& b);

  // ---- conversions ----
  // A u8"" literal goes in as it is: u8"晴☀" is UTF-8 whatever the
  // execution character set.
  static HostText FromUtf8(std::string_view utf8);
  static HostText FromUtf8(std::u8string_view utf8) { return FromUtf8(AsChars(utf8)); }
  static HostText FromUtf16(std::u16string_view utf16);
  struct Checked;
  static Checked FromUtf8Checked(std::string_view utf8);
  static Checked FromUtf8Checked(std::u8string_view utf8);
  static Checked FromUtf16Checked(std::u16string_view utf16);
  std::string ToUtf8() const;
  std::u16string ToUtf16() const;

  // GoogleTest shows a HostText as readable text: "天气" (UTF-8).
  friend void PrintTo(const HostText& text, std::ostream* os) { *os << '"' << text.ToUtf8() << '"'; }

  // ---- byte-wise members that can cut a character: named, not there ----
  template <typename... A>
  size_t find(A&&...) const {
    static_assert(host_text_detail::kNever<A...>, "HostText::find counts bytes and can match inside a GBK character: use Find or Contains");
    return 0;
  }
  template <typename... A>
  size_t rfind(A&&...) const {
    static_assert(host_text_detail::kNever<A...>, "HostText::rfind counts bytes and can match inside a GBK character: use Find");
    return 0;
  }
  template <typename... A>
  HostText substr(A&&...) const {
    static_assert(host_text_detail::kNever<A...>, "HostText::substr can cut a GBK character: use Characters(first, end) or Split");
    return {};
  }
  template <typename A>
  char operator[](A) const {
    static_assert(host_text_detail::kNever<A>, "a byte of a HostText may be half a GBK character: use Characters()");
    return 0;
  }
  template <typename... A>
  bool starts_with(A&&...) const {
    static_assert(host_text_detail::kNever<A...>, "HostText::starts_with compares bytes: use StartsWith");
    return false;
  }
  template <typename... A>
  bool ends_with(A&&...) const {
    static_assert(host_text_detail::kNever<A...>, "HostText::ends_with can match inside a GBK character: use EndsWith");
    return false;
  }
  template <typename... A>
  bool contains(A&&...) const {
    static_assert(host_text_detail::kNever<A...>, "HostText::contains can match inside a GBK character: use Contains");
    return false;
  }

 private:
  static std::string_view AsChars(std::u8string_view utf8) {
    return {reinterpret_cast<const char*>(utf8.data()), utf8.size()};
  }

  GbkText bytes_;
};

// What a checked conversion made, and what it could not: each character GBK
// lacks (or ill-formed part of the input) became "?" in `text` and is listed
// in `lost`, as UTF-8.
struct HostText::Checked {
  HostText text;
  std::vector<std::string> lost;
  bool complete() const { return lost.empty(); }
};

inline HostText::Checked HostText::FromUtf8Checked(std::u8string_view utf8) { return FromUtf8Checked(AsChars(utf8)); }
