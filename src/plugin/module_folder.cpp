/*
 * Finds the folder of the library's own file and keeps it for later calls; when nothing has
 * recorded it yet, the first reader looks it up.
 */
#include "plugin/module_folder.h"

#include <windows.h>

namespace {

GbkText g_folder;
bool g_recorded = false;

GbkText FolderOf(HMODULE module) {
  char path[MAX_PATH * 2] = {};
  const DWORD n = GetModuleFileNameA(module, path, sizeof path);
  // A failed call returns 0, which ends as the empty folder.
  GbkText text(path, n);
  // Step in whole GBK characters: a trail byte may be 0x5C, the backslash.
  size_t last = GbkText::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      ++i;
    } else if (text[i] == '\\' || text[i] == '/') {
      last = i;
    }
  }
  // The last separator is dropped too: "C:\bot\a.dll" gives "C:\bot".
  return last == GbkText::npos ? GbkText() : text.substr(0, last);
}

}  // namespace

void RecordModuleFolder(void* module) {
  g_folder = FolderOf(static_cast<HMODULE>(module));
  g_recorded = true;
}

const GbkText& ModuleFolder() {
  if (!g_recorded) {
    HMODULE self = nullptr;
    // An address inside this module identifies it; the reference count is left alone, so no
    // FreeLibrary is owed.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&RecordModuleFolder), &self);
    RecordModuleFolder(self);
  }
  return g_folder;
}
