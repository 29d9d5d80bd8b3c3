#include "win/module_folder.h"

#include "base/gbk_text.h"

namespace {

GbkText g_folder;
bool g_recorded = false;

GbkText FolderOf(HMODULE module) {
  char path[MAX_PATH * 2] = {};
  const DWORD n = GetModuleFileNameA(module, path, sizeof path);
  return FolderOfPath(GbkText(path, n));
}

}  // namespace

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

void RecordModuleFolder(HMODULE module) {
  g_folder = FolderOf(module);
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
