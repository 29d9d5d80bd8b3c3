// The account path: AccountInfoPath gives "['" + name + "']." followed by the
// GBK bytes of the member name of the extra information exactly when the
// name, read as GBK characters, holds only double-byte characters and
// printable ASCII other than the two quotes, the square brackets and the
// backslash; for every other name it gives none.
#include <string>

#include "fuzz_check.h"
#include "relogin/account_path.h"

namespace {

bool SafeInPath(const std::string& name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const auto lead = static_cast<uint8_t>(name[i]);
    const auto trail = i + 1 < name.size() ? static_cast<uint8_t>(name[i + 1]) : 0;
    if (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F) {
      ++i;
      continue;
    }
    if (lead < 0x20 || lead >= 0x7F || std::string("'\"[]\\").find(static_cast<char>(lead)) != std::string::npos) {
      return false;
    }
  }
  return true;
}

// Mostly digits, with the bytes the rule is about mixed in.
std::string Shaped(const uint8_t* data, size_t size) {
  static constexpr unsigned char kBytes[] = {'1', '2', '3', '0', '9', '\'', '"', '[', ']', '\\', ' ', 0x1F,
                                             0x7F, 0x80, 0x81, 0xB8, 0xBD, 0x5C, 0x5D, 0x40, 0xFE, 0xFF, 'a'};
  std::string out;
  for (size_t i = 0; i < size; ++i) out += static_cast<char>(data[i] < 0xF0 ? kBytes[data[i] % sizeof kBytes] : data[i]);
  return out;
}

void Check(const std::string& name) {
  const std::optional<GbkText> path = AccountInfoPath(name);
  if (!SafeInPath(name)) {
    FUZZ_CHECK(!path);
    return;
  }
  FUZZ_CHECK(path && *path == "['" + name + "'].\xB8\xBD\xBC\xD3\xD0\xC5\xCF\xA2");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(std::string(reinterpret_cast<const char*>(data), size));
  Check(Shaped(data, size));
  return 0;
}
