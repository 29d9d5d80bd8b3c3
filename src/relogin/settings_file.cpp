#include "relogin/settings_file.h"

#include <windows.h>

#include <vector>

#include "win/module_folder.h"

namespace {
constexpr DWORD kReadBufferBytes = 10240;
}

GbkText SettingsFile::Path() {
  const GbkText& folder = ModuleFolder();
  return folder.empty() ? GbkText() : folder + "\\配置.ini";
}

namespace {

bool IsTooLarge(const GbkText& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return size > SettingsFile::kLargestFile;
}

}  // namespace

bool SettingsFile::TooLarge() {
  const GbkText path = Path();
  return !path.empty() && IsTooLarge(path);
}

GbkText SettingsFile::Read(const GbkText& key) {
  const GbkText path = Path();
  if (path.empty() || IsTooLarge(path)) return kDefault;
  std::vector<char> buffer(kReadBufferBytes, '\0');
  const DWORD n = GetPrivateProfileStringA(kSection, key.c_str(), kDefault, buffer.data(), kReadBufferBytes,
                                           path.c_str());
  return GbkText(buffer.data(), std::min<DWORD>(n, kReadBufferBytes - 1));
}

GbkText SettingsFile::ReadTuning(const GbkText& key) {
  const GbkText path = Path();
  if (path.empty() || IsTooLarge(path)) return {};
  // The profile function cuts a value that does not fit (at a character's
  // end, so one byte or two short of the buffer): grow the buffer until two
  // bytes are left over, so no text is cut short.
  constexpr DWORD kLargest = kLongestTuningValue + 3;
  for (DWORD size = kReadBufferBytes;; size = std::min<DWORD>(size * 2, kLargest)) {
    std::vector<char> buffer(size, '\0');
    const DWORD n = GetPrivateProfileStringA(kTuningSection, key.c_str(), "", buffer.data(), size, path.c_str());
    if (n + 3 <= size) return GbkText(buffer.data(), n);
    if (size == kLargest) return {};
  }
}

bool SettingsFile::Write(const GbkText& key, const GbkText& value) {
  const GbkText path = Path();
  return !path.empty() && WritePrivateProfileStringA(kSection, key.c_str(), value.c_str(), path.c_str());
}
