#include "plugin_host.h"

#include <windows.h>

#include "events/event_pushes.h"
#include "user_files.h"

namespace hostsim {
namespace {

template <typename F>
F Resolve(HMODULE module, const std::string& name, std::string& error) {
  FARPROC p = GetProcAddress(module, name.c_str());
  if (!p) error += " " + name;
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

}  // namespace

PluginHost::PluginHost(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error_ = "cannot load the plug-in " + path + ": " +
             (attributes == INVALID_FILE_ATTRIBUTES ? ErrorText(GetLastError()) : "it is a folder");
    return;
  }
  // A bare file name is the file here, not one the library search finds.
  const bool bare = path.find_first_of("\\/:") == std::string::npos;
  module_.Reset(LoadLibraryA((bare ? ".\\" + path : path).c_str()));
  if (!module_) {
    error_ = "cannot load the plug-in " + path + ": " + ErrorText(GetLastError());
    return;
  }
  std::string missing;
  init_ = Resolve<decltype(init_)>(module_.Get(), "Init_Vora", missing);
  menu_ = Resolve<decltype(menu_)>(module_.Get(), "_菜单", missing);
  disable_ = Resolve<decltype(disable_)>(module_.Get(), "_禁用", missing);
  enable_ = Resolve<decltype(enable_)>(module_.Get(), "_启用", missing);
  unload_ = Resolve<decltype(unload_)>(module_.Get(), "_卸载", missing);
  for (int i = 0; i < 7; ++i) pushes_[i] = Resolve<void*>(module_.Get(), kEventPushes[i].entry, missing);
  ok_ = missing.empty();
  if (!ok_) error_ = path + " is no plug-in of this host: it lacks the exports" + missing;
}

PluginHost::~PluginHost() { Free(); }

const char* PluginHost::Init(TableCallback callback) { return init_(reinterpret_cast<uint32_t>(callback)); }
int32_t PluginHost::Enable() { return enable_(); }
void PluginHost::Disable() { disable_(); }
void PluginHost::Menu() { menu_(); }
void PluginHost::Unload() { unload_(); }

bool PluginHost::Push(const std::string& kind, const char* hex) {
  for (int i = 0; i < 7; ++i) {
    if (kind == PushKindName(kEventPushes[i])) {
      reinterpret_cast<void(__stdcall*)(const char*)>(pushes_[i])(hex);
      return true;
    }
  }
  return false;
}

void PluginHost::Free() { module_.Reset(); }

}  // namespace hostsim
