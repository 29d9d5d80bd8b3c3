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

GbkText SettingsFile::Read(const GbkText& key) {
  const GbkText path = Path();
  if (path.empty()) return kDefault;
  std::vector<char> buffer(kReadBufferBytes, '\0');
  const DWORD n = GetPrivateProfileStringA(kSection, key.c_str(), kDefault, buffer.data(), kReadBufferBytes,
                                           path.c_str());
  return GbkText(buffer.data(), std::min<DWORD>(n, kReadBufferBytes - 1));
}

bool SettingsFile::Write(const GbkText& key, const GbkText& value) {
  const GbkText path = Path();
  return !path.empty() && WritePrivateProfileStringA(kSection, key.c_str(), value.c_str(), path.c_str());
}
