#include "relogin/settings_file.h"

#include <windows.h>

#include <vector>

#include "win/module_folder.h"

namespace {
constexpr DWORD kReadBufferBytes = 10240;
}

GbkText SettingsFile::Path() { return ModuleFolder() + "\\配置.ini"; }

GbkText SettingsFile::Read(const GbkText& key) {
  std::vector<char> buffer(kReadBufferBytes, '\0');
  const DWORD n = GetPrivateProfileStringA(kSection, key.c_str(), kDefault, buffer.data(), kReadBufferBytes,
                                           Path().c_str());
  return GbkText(buffer.data(), std::min<DWORD>(n, kReadBufferBytes - 1));
}

void SettingsFile::Write(const GbkText& key, const GbkText& value) {
  WritePrivateProfileStringA(kSection, key.c_str(), value.c_str(), Path().c_str());
}
