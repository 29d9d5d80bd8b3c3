// GBK scanning: GbkCharLength, SplitGbk and FindGbk against the documented
// rules, formulated independently: the text as a list of characters (a lead
// byte 0x81-0xFE with a trail byte 0x40-0xFE other than 0x7F is one, every
// other byte is one), a split as "cut at the first occurrence, then split the
// rest", and a case-blind match as equality of folded character codes.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "base/gbk_text.h"
#include "fuzz_check.h"

namespace {

struct Character {
  size_t start;
  size_t length;
  unsigned code;  // a double-byte character as lead * 256 + trail
};

// The character that would begin at `at`.
Character CharacterAt(std::string_view text, size_t at) {
  const unsigned lead = static_cast<uint8_t>(text[at]);
  const unsigned trail = at + 1 < text.size() ? static_cast<uint8_t>(text[at + 1]) : 0u;
  const bool pair = lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
  return {at, pair ? 2u : 1u, pair ? lead * 256u + trail : lead};
}

std::vector<Character> Characters(std::string_view text) {
  std::vector<Character> out;
  for (size_t at = 0; at < text.size(); at += out.back().length) out.push_back(CharacterAt(text, at));
  return out;
}

// The same letter in either case folds to one code: ASCII, and GBK's
// full-width Latin (A3C1-A3DA / A3E1-A3FA), Greek (A6A1-A6B8 / A6C1-A6D8) and
// Cyrillic (A7A1-A7C1 / A7D1-A7F1) letters.
unsigned Folded(unsigned code) {
  struct Letters {
    unsigned upper, lower, count;
  };
  static constexpr Letters kAlphabets[] = {
      {'A', 'a', 26}, {0xA3C1, 0xA3E1, 26}, {0xA6A1, 0xA6C1, 24}, {0xA7A1, 0xA7D1, 33}};
  for (const Letters& l : kAlphabets) {
    if (code >= l.upper && code < l.upper + l.count) return code - l.upper + l.lower;
  }
  return code;
}

// Offset of the first character start at which the text continues with the
// separator, stepping through the text's characters; npos when none.
size_t FirstCut(std::string_view text, std::string_view separator) {
  if (separator.empty()) return std::string_view::npos;
  for (size_t at = 0; at < text.size(); at += CharacterAt(text, at).length) {
    if (text.substr(at).starts_with(separator)) return at;
  }
  return std::string_view::npos;
}

std::vector<GbkText> Split(std::string_view text, std::string_view separator) {
  if (text.empty()) return {};
  const size_t cut = FirstCut(text, separator);
  if (cut == std::string_view::npos) return {GbkText(text)};
  std::vector<GbkText> out{GbkText(text.substr(0, cut))};
  for (GbkText& segment : Split(text.substr(cut + separator.size()), separator)) out.push_back(std::move(segment));
  return out;
}

size_t Find(std::string_view text, std::string_view needle, size_t from, bool ignore_case) {
  const std::vector<Character> chars = Characters(text);
  const std::vector<Character> wanted = Characters(needle);
  auto same = [&](unsigned a, unsigned b) { return ignore_case ? Folded(a) == Folded(b) : a == b; };
  for (size_t i = 0; i <= chars.size(); ++i) {
    const size_t start = i < chars.size() ? chars[i].start : text.size();
    if (start < from) continue;
    if (chars.size() - i < wanted.size()) continue;
    bool match = true;
    for (size_t k = 0; k < wanted.size() && match; ++k) match = same(chars[i + k].code, wanted[k].code);
    if (match) return start;
  }
  return std::string_view::npos;
}

// Bytes drawn mostly from the ones the rules treat specially, so that lead
// and trail bytes, full-width letters and separators meet often.
std::string Shaped(const std::string& raw) {
  static constexpr unsigned char kBytes[] = {'a',  'A',  'z',  'Z',  ',',  '\\', '[',  0x81, 0xA3, 0xA6, 0xA7,
                                             0xC1, 0xE1, 0xD1, 0xA1, 0x40, 0x7F, 0xFE, 0xFF, 0x80, 0x5C, 0x00};
  std::string out;
  for (unsigned char b : raw) out += static_cast<char>(b < 0xE0 ? kBytes[b % sizeof kBytes] : b);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const bool shaped = in.ConsumeBool();
  const bool ignore_case = in.ConsumeBool();
  std::string needle = in.ConsumeRandomLengthString(8);
  std::string text = in.ConsumeRandomLengthString(400);
  if (shaped) {
    needle = Shaped(needle);
    text = Shaped(text);
  }
  const size_t from = in.ConsumeIntegralInRange<size_t>(0, text.size() + 2);

  for (size_t at = 0; at < text.size(); ++at) FUZZ_CHECK(GbkCharLength(text, at) == CharacterAt(text, at).length);
  FUZZ_CHECK(SplitGbk(text, needle) == Split(text, needle));
  FUZZ_CHECK(FindGbk(text, needle, from, ignore_case) == Find(text, needle, from, ignore_case));
  return 0;
}
