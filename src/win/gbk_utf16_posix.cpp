// GbkText and UTF-16 (gbk_utf16.h) in native builds: the C library's iconv,
// code page 936 against UTF-16 (little-endian, the order of char16_t here).
// What iconv refuses becomes "?", as gbk_utf16.h describes.
#include <errno.h>
#include <iconv.h>

#include <string>

#include "win/gbk_utf16.h"

namespace {

constexpr char kGbk[] = "CP936";
constexpr char kUtf16[] = "UTF-16LE";

// One conversion descriptor for the length of one text.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts `in` onto the end of `out` as far as iconv can; returns the
  // bytes of `in` left when it stopped (0 when done).
  size_t Convert(const char* in, size_t size, std::string& out) {
    char* from = const_cast<char*>(in);
    size_t left = size;
    while (left > 0) {
      char buffer[1024];
      char* to = buffer;
      size_t room = sizeof buffer;
      const size_t result = iconv(cd_, &from, &left, &to, &room);
      out.append(buffer, static_cast<size_t>(to - buffer));
      if (result == static_cast<size_t>(-1) && errno != E2BIG) break;
    }
    return left;
  }

 private:
  iconv_t cd_;
};

}  // namespace

GbkText Utf16ToGbk(std::u16string_view utf16) {
  GbkText out;
  Converter converter(kGbk, kUtf16);
  if (!converter.ok()) return GbkText(utf16.size(), '?');
  SplitAtSurrogates(
      utf16,
      [&](std::u16string_view run) {
        const char* bytes = reinterpret_cast<const char*>(run.data());
        size_t size = run.size() * 2;
        // A character code page 936 lacks stops iconv: "?" for it, and on.
        while (size_t left = converter.Convert(bytes, size, out)) {
          out += '?';
          const size_t skip = left < 2 ? left : 2;
          bytes += size - left + skip;
          size = left - skip;
        }
      },
      [&] { out += '?'; });
  return out;
}

template <>
std::u16string GbkToUtf16<char16_t>(std::string_view gbk) {
  std::string bytes;  // UTF-16LE
  Converter converter(kUtf16, kGbk);
  if (!converter.ok()) return std::u16string(gbk.size(), u'?');
  const char* in = gbk.data();
  size_t size = gbk.size();
  while (size_t left = converter.Convert(in, size, bytes)) {
    // No GBK character here: a lead byte takes the byte after it along.
    const char* at = in + (size - left);
    const bool lead = static_cast<uint8_t>(*at) >= 0x81 && static_cast<uint8_t>(*at) <= 0xFE;
    const size_t skip = lead && left >= 2 ? 2 : 1;
    bytes += '?';
    bytes += '\0';
    in = at + skip;
    size = left - skip;
  }
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  }
  return out;
}
