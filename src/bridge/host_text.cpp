#include "bridge/host_text.h"

#include "base/gbk_text.h"
#include "base/utf8_text.h"
#include "win/gbk_utf16.h"

namespace {

// The byte offset just past each character, in order.
template <typename Each>
void ForEachCharacter(std::string_view text, Each each) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = GbkCharLength(text, at);
    each(at, length);
    at += length;
  }
}

// Character codes (a double-byte character as lead * 256 + trail).
unsigned Code(std::string_view text, size_t at, size_t length) {
  const unsigned first = static_cast<uint8_t>(text[at]);
  return length == 1 ? first : first * 256u + static_cast<uint8_t>(text[at + 1]);
}

HostText::Checked WithLost(std::u16string_view utf16, HostText::Checked out) {
  // Character by character: which ones came out as "?" though they were not
  // one. GBK has no character beyond the Basic Multilingual Plane.
  for (size_t at = 0; at < utf16.size(); ++at) {
    const char16_t unit = utf16[at];
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      const bool pair = unit <= 0xDBFF && at + 1 < utf16.size() && utf16[at + 1] >= 0xDC00 && utf16[at + 1] <= 0xDFFF;
      out.lost.push_back(Utf16ToUtf8(utf16.substr(at, pair ? 2 : 1)));
      if (pair) ++at;
    } else if (unit != u'?' && Utf16ToGbk(utf16.substr(at, 1)) == "?") {
      out.lost.push_back(Utf16ToUtf8(utf16.substr(at, 1)));
    }
  }
  return out;
}

}  // namespace

size_t HostText::Find(const HostText& needle, size_t from) const { return FindGbk(bytes_, needle.bytes_, from, false); }

bool HostText::ContainsIgnoringCase(const HostText& needle) const {
  return FindGbk(bytes_, needle.bytes_, 0, true) != npos;
}

bool HostText::StartsWith(const HostText& prefix) const {
  // Byte-equal at the start is character-equal: the prefix's own characters
  // end where the text's do, unless its last byte is a lone lead byte that
  // the text pairs with the next one.
  if (bytes_.compare(0, prefix.bytes_.size(), prefix.bytes_) != 0) return false;
  size_t end = 0;
  while (end < prefix.bytes_.size()) end += GbkCharLength(bytes_, end);
  return end == prefix.bytes_.size();
}

bool HostText::EndsWith(const HostText& suffix) const {
  if (suffix.bytes_.size() > bytes_.size()) return false;
  const size_t start = bytes_.size() - suffix.bytes_.size();
  size_t at = 0;
  while (at < start) at += GbkCharLength(bytes_, at);
  return at == start && bytes_.compare(start, npos, suffix.bytes_) == 0;
}

std::vector<HostText> HostText::Split(const HostText& separator) const {
  std::vector<HostText> out;
  for (GbkText& part : SplitGbk(bytes_, separator.bytes_)) out.emplace_back(std::move(part));
  return out;
}

HostText HostText::Replace(const HostText& needle, const HostText& with) const {
  if (needle.empty()) return *this;
  GbkText out;
  size_t at = 0;
  for (size_t found = Find(needle); found != npos; found = Find(needle, at)) {
    out.append(bytes_, at, found - at);
    out += with.bytes_;
    at = found + needle.bytes_.size();
  }
  out.append(bytes_, at, npos);
  return HostText(std::move(out));
}

std::vector<HostText> HostText::Characters() const {
  std::vector<HostText> out;
  ForEachCharacter(bytes_, [&](size_t at, size_t length) { out.emplace_back(std::string_view(bytes_).substr(at, length)); });
  return out;
}

size_t HostText::CharacterCount() const {
  size_t n = 0;
  ForEachCharacter(bytes_, [&](size_t, size_t) { ++n; });
  return n;
}

HostText HostText::Characters(size_t first, size_t end) const {
  size_t index = 0, from = bytes_.size(), to = bytes_.size();
  ForEachCharacter(bytes_, [&](size_t at, size_t) {
    if (index == first) from = at;
    if (index == end) to = at;
    ++index;
  });
  return from < to ? HostText(std::string_view(bytes_).substr(from, to - from)) : HostText();
}

std::strong_ordering operator<=>(const HostText& a, const HostText& b) {
  const std::string_view x = a.bytes_, y = b.bytes_;
  size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    const size_t li = GbkCharLength(x, i), lj = GbkCharLength(y, j);
    const unsigned ci = Code(x, i, li), cj = Code(y, j, lj);
    if (ci != cj) return ci <=> cj;
    i += li;
    j += lj;
  }
  return (x.size() - i == 0 ? 0 : 1) <=> (y.size() - j == 0 ? 0 : 1);
}

HostText HostText::FromUtf8(std::string_view utf8) { return HostText(Utf8ToGbk(utf8)); }
HostText HostText::FromUtf16(std::u16string_view utf16) { return HostText(Utf16ToGbk(utf16)); }

HostText::Checked HostText::FromUtf8Checked(std::string_view utf8) {
  const std::u16string utf16 = Utf8ToUtf16(utf8);
  return WithLost(utf16, {FromUtf16(utf16), {}});
}

HostText::Checked HostText::FromUtf16Checked(std::u16string_view utf16) { return WithLost(utf16, {FromUtf16(utf16), {}}); }

std::string HostText::ToUtf8() const { return GbkToUtf8(bytes_); }
std::u16string HostText::ToUtf16() const { return GbkToUtf16(bytes_); }
