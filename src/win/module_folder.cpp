#include "win/module_folder.h"

#include <vector>

#include "base/gbk_text.h"

namespace {

// The longest module path the system has: 32,767 UTF-16 units, two bytes each
// at most in code page 936, and the terminating zero.
constexpr DWORD kLongestPathBytes = 65536;

GbkText g_folder;
bool g_recorded = false;

// The module's whole file name; empty when it cannot be read. The buffer grows
// until the name fits: a name that fills the buffer may have been cut short.
GbkText FileNameOf(HMODULE module) {
  for (DWORD size = MAX_PATH; size <= kLongestPathBytes; size *= 2) {
    std::vector<char> path(size, '\0');
    const DWORD n = GetModuleFileNameA(module, path.data(), size);
    if (n == 0) return {};
    if (n < size) return GbkText(path.data(), n);
  }
  return {};
}

}  // namespace

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

void RecordModuleFolder(HMODULE module) {
  g_folder = FolderOfPath(FileNameOf(module));
  g_recorded = true;
}

const GbkText& ModuleFolder() {
  if (!g_recorded) RecordModuleFolder(ThisModule());
  return g_folder;
}

GbkText FolderOfPath(const GbkText& path) {
  size_t last = GbkText::npos;
  for (size_t i = 0; i < path.size(); i += GbkCharLength(path, i)) {
    if (path[i] == '\\' || path[i] == '/') last = i;
  }
  return last == GbkText::npos ? GbkText() : path.substr(0, last);
}
