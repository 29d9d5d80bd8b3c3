// Hex text codec: HexTextToBytes on any text (its quick path for canonical
// texts and its cleaning path) against the documented decoding, and
// BytesToHexText against the canonical form, with the round trip.
#include <string>

#include "bridge/hex_text.h"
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

void CheckDecoding(std::string_view text) { FUZZ_CHECK(HexTextToBytes(text) == reference::DecodeHex(text)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckDecoding(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckDecoding(AsHexAlphabet(data, size));

  const GbkText hex = BytesToHexText(data, size);
  FUZZ_CHECK(hex == reference::EncodeHex(data, size));
  FUZZ_CHECK(HexTextToBytes(hex) == ByteBuffer(data, data + size));
  return 0;
}
