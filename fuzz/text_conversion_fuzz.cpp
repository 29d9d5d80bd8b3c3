// UTF-8, UTF-16 and GBK texts: the conversions of win/gbk_utf16.h and
// base/utf8_text.h against the C library's iconv. Well-formed UTF-8 must
// give exactly iconv's UTF-16 and come back unchanged; anything else must
// give well-formed text with U+FFFD (or "?") where it was ill-formed; GBK of
// any bytes, and text of any UTF-16 units, must convert to well-formed
// UTF-8 and GBK no longer than the rules allow.
#include <iconv.h>

#include <string>

#include "base/utf8_text.h"
#include "fuzz_check.h"
#include "win/gbk_utf16.h"

namespace {

// iconv's conversion of the whole text, or false when it refuses any of it.
bool Iconv(const char* to, const char* from, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  FUZZ_CHECK(cd != reinterpret_cast<iconv_t>(-1));
  out.assign(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char* dst = out.data();
  size_t room = out.size();
  const size_t result = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  out.resize(out.size() - room);
  return result != static_cast<size_t>(-1) && left == 0;
}

std::string Bytes(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

bool WellFormedUtf8(const std::string& text) {
  std::string ignored;
  return Iconv("UTF-16LE", "UTF-8", text, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  // The input as UTF-8.
  const std::u16string wide = Utf8ToUtf16(input);
  std::string expected;
  if (Iconv("UTF-16LE", "UTF-8", input, expected)) {
    FUZZ_CHECK(Bytes(wide) == expected);
    FUZZ_CHECK(Utf16ToUtf8(wide) == input);
  } else {
    FUZZ_CHECK(wide.find(u'\uFFFD') != std::u16string::npos);
  }
  FUZZ_CHECK(wide.size() <= input.size());
  FUZZ_CHECK(WellFormedUtf8(Utf16ToUtf8(wide)));
  const GbkText gbk = Utf8ToGbk(input);
  FUZZ_CHECK(gbk.size() <= 2 * input.size());

  // The input as GBK: one UTF-16 unit for each byte or pair at most.
  const std::u16string from_gbk = GbkToUtf16(input);
  FUZZ_CHECK(from_gbk.size() <= input.size());
  FUZZ_CHECK(WellFormedUtf8(GbkToUtf8(input)));

  // The input as UTF-16 units: GBK of at most two bytes a unit, UTF-8 that
  // is well-formed, lone surrogates and all.
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  FUZZ_CHECK(Utf16ToGbk(units).size() <= 2 * units.size());
  FUZZ_CHECK(WellFormedUtf8(Utf16ToUtf8(units)));
  return 0;
}
