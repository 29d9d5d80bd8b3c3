// The host side of the plug-in boundary: loads a plug-in library by path,
// resolves its twelve entry points by their GBK names and calls them the way
// the host framework does.
#pragma once

#include <cstdint>
#include <string>

#include "events/event_pushes.h"
#include "win/unique_handle.h"

namespace hostsim {

// What keeps the file's first bytes (its headers; 4 KB are plenty) from being
// a 32-bit Windows DLL, with what to do about it; "" when they are one.
std::string PluginFileProblem(const std::string& head);

class PluginHost {
 public:
  using TableCallback = const char* (*)();

  // Loads the library at `path` (GBK), a relative one resolved against the
  // current folder first, so that exactly that file is loaded and never one
  // the system's search finds elsewhere. ok() tells whether it and all twelve
  // exports were found. A file that is no 32-bit Windows DLL is refused
  // before the system is asked to load it.
  explicit PluginHost(const std::string& path);
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  // The full path of the file the system loaded (empty when none was).
  const std::string& loaded_path() const { return loaded_path_; }
  // False after Free: the entry points are gone and must not be called.
  bool loaded() const { return static_cast<bool>(module_); }

  const char* Init(TableCallback callback);
  int32_t Enable();
  void Disable();
  void Menu();
  void Unload();
  // `kind` is the entry's name without its prefix, e.g. "群聊事件"
  // (events/event_pushes.h).
  bool Push(const std::string& kind, const char* hex);
  // FreeLibrary; the host calls Unload first. Each call into the plug-in,
  // the library's load and unload among them, is marked for the step
  // guard's reports (step_guard.h).
  void Free();

 private:
  UniqueModule module_;
  bool ok_ = false;
  std::string error_;
  std::string loaded_path_;
  const char*(__stdcall* init_)(uint32_t) = nullptr;
  int32_t(__stdcall* enable_)() = nullptr;
  void(__stdcall* disable_)() = nullptr;
  void(__stdcall* menu_)() = nullptr;
  void(__stdcall* unload_)() = nullptr;
  void* pushes_[std::size(kEventPushes)] = {};  // in kEventPushes order
};

}  // namespace hostsim
