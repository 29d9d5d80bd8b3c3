#include "relogin/settings_file.h"

#include <windows.h>

#include <string>
#include <vector>

#include "win/module_folder.h"
#include "win/unique_handle.h"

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

GbkText SettingsFile::Read(const GbkText& key) { return ReadAt(Path(), key); }
TuningText SettingsFile::ReadTuning(const GbkText& key) { return ReadTuningAt(Path(), key); }
FileEncoding SettingsFile::Encoding() { return EncodingAt(Path()); }

GbkText SettingsFile::ReadAt(const GbkText& path, const GbkText& key) {
  if (path.empty() || IsTooLarge(path)) return kDefault;
  std::vector<char> buffer(kReadBufferBytes, '\0');
  const DWORD n = GetPrivateProfileStringA(kSection, key.c_str(), kDefault, buffer.data(), kReadBufferBytes,
                                           path.c_str());
  return GbkText(buffer.data(), std::min<DWORD>(n, kReadBufferBytes - 1));
}

TuningText SettingsFile::ReadTuningAt(const GbkText& path, const GbkText& key) {
  if (path.empty() || IsTooLarge(path)) return {};
  // The profile function cuts a value that does not fit (at a character's
  // end, so one byte or two short of the buffer): grow the buffer until two
  // bytes are left over, so no text is cut short.
  constexpr DWORD kLargest = kLongestTuningValue + 3;
  for (DWORD size = kReadBufferBytes;; size = std::min<DWORD>(size * 2, kLargest)) {
    std::vector<char> buffer(size, '\0');
    const DWORD n = GetPrivateProfileStringA(kTuningSection, key.c_str(), "", buffer.data(), size, path.c_str());
    if (n + 3 <= size) return GbkText(buffer.data(), n);
    if (size == kLargest) return TuningText({}, true);
  }
}

FileEncoding SettingsFile::EncodingAt(const GbkText& path) {
  if (path.empty() || IsTooLarge(path)) return FileEncoding::kGbk;
  const UniqueFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.Get(), &size)) return FileEncoding::kGbk;
  std::string bytes(static_cast<size_t>(std::min<LONGLONG>(size.QuadPart, kEncodingProbeBytes)), '\0');
  size_t filled = 0;
  for (DWORD n = 0; filled < bytes.size(); filled += n) {
    if (!ReadFile(file.Get(), bytes.data() + filled, static_cast<DWORD>(bytes.size() - filled), &n, nullptr) || n == 0) break;
  }
  bytes.resize(filled);
  return ClassifyFileEncoding(bytes);
}

bool SettingsFile::Write(const GbkText& key, const GbkText& value) {
  const GbkText path = Path();
  return !path.empty() && WritePrivateProfileStringA(kSection, key.c_str(), value.c_str(), path.c_str());
}
