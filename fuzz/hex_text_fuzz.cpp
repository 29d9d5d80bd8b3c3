// Hex text codec: every decoding path the processor has (scalar, SSSE3,
// AVX2) on any text, each against the documented decoding, and into memory of
// exactly the promised bound; HexTextToBytes (the path chosen for the
// process) likewise; every encoding path against the canonical form, with the
// round trip.
#include <string>
#include <vector>

#include "bridge/hex_text.h"
#include "bridge/hex_text_paths.h"
#include "fuzz_check.h"
#include "reference/hex_model.h"

namespace {

// The input as a text of the characters hex texts are made of, so that long
// runs of digits, spaces and line breaks come up far more often than in raw
// bytes: three bytes in four become a digit.
std::string AsHexAlphabet(const uint8_t* data, size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEFabcdef";
  static constexpr char kOthers[] = {' ', '\r', '\n', '\t', 'G', 'z', '\0', '\xA1', '\x80', '\xFE', '\x81', '\x40'};
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    text += b < 0xC0 ? kDigits[b % (sizeof kDigits - 1)] : kOthers[b % sizeof kOthers];
  }
  return text;
}

using DecodePath = size_t (*)(std::string_view text, uint8_t* out);
using EncodePath = void (*)(const uint8_t* data, size_t size, char* out);

struct Paths {
  std::vector<DecodePath> decode;
  std::vector<EncodePath> encode;
};

const Paths& ThisProcessorsPaths() {
  static const Paths paths = [] {
    Paths p;
    p.decode.push_back(hex_paths::DecodeScalar);
    p.encode.push_back(hex_paths::EncodeScalar);
    if (hex_paths::HaveSsse3()) {
      p.decode.push_back(hex_paths::DecodeSsse3);
      p.encode.push_back(hex_paths::EncodeSsse3);
    }
    if (hex_paths::HaveAvx2()) p.decode.push_back(hex_paths::DecodeAvx2);
    return p;
  }();
  return paths;
}

void CheckDecoding(std::string_view text) {
  const ByteBuffer expected = reference::DecodeHex(text);
  FUZZ_CHECK(HexTextToBytes(text) == expected);
  // A block of exactly the bound, so that a write past it is a sanitizer
  // report; a text of fewer than 2 bytes has a bound of 0, and its block
  // is empty.
  for (const DecodePath decode : ThisProcessorsPaths().decode) {
    std::vector<uint8_t> out(HexBytesBound(text.size()));
    const size_t size = decode(text, out.data());
    FUZZ_CHECK(size <= out.size());
    out.resize(size);
    FUZZ_CHECK(out == expected);
  }
}

void CheckEncoding(const uint8_t* data, size_t size) {
  const GbkText expected = reference::EncodeHex(data, size);
  const GbkText hex = BytesToHexText(data, size);
  FUZZ_CHECK(hex == expected);
  for (const EncodePath encode : ThisProcessorsPaths().encode) {
    std::vector<char> out(HexTextLength(size));
    encode(data, size, out.data());
    FUZZ_CHECK(std::string(out.begin(), out.end()) == expected);
  }
  FUZZ_CHECK(HexTextToBytes(hex) == ByteBuffer(data, data + size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckDecoding(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckDecoding(AsHexAlphabet(data, size));
  CheckEncoding(data, size);
  return 0;
}
