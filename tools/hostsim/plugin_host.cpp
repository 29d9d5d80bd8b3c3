#include "plugin_host.h"

#include <windows.h>

#include "events/event_pushes.h"
#include "step_guard.h"
#include "user_files.h"
#include "win/unique_handle.h"

namespace hostsim {
namespace {

// A missing export adds a space and its name to `error` and gives null, so one pass over the
// exports collects every absentee for a single message.
template <typename F>
F Resolve(HMODULE module, const std::string& name, std::string& error) {
  FARPROC p = GetProcAddress(module, name.c_str());
  if (!p) error += " " + name;
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

// The file's first bytes, up to 4 KB; false when it cannot be read (the
// load then says why).
bool ReadHead(const std::string& path, std::string& head) {
  const UniqueFileHandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  head.assign(4096, '\0');
  DWORD n = 0;
  if (!f || !ReadFile(f.Get(), head.data(), static_cast<DWORD>(head.size()), &n, nullptr)) return false;
  // Cut to what was read, so that a short file fails the bounds checks instead of showing zero
  // padding as headers.
  head.resize(n);
  return true;
}

// Testing `at` first keeps the subtraction from wrapping: with 4096 bytes, a 4-byte read at 4094
// finds 2 left and fails. memcpy allows any alignment.
template <typename T>
bool ReadAt(const std::string& bytes, size_t at, T& value) {
  if (at > bytes.size() || bytes.size() - at < sizeof(T)) return false;
  memcpy(&value, bytes.data() + at, sizeof(T));
  return true;
}

// The bytes a loaded module's image spans (0 for none).
size_t ImageSize(HMODULE module) {
  if (!module) return 0;
  // A module handle is the address its image is mapped at, so the headers are read straight from
  // memory.
  const auto* base = reinterpret_cast<const uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  return nt->OptionalHeader.SizeOfImage;
}

// `path` made full against the current folder; `path` itself when that fails.
std::string FullPath(const std::string& path) {
  std::string full(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return path;
    if (n < full.size()) return full.substr(0, n);
    full.assign(n, '\0');
  }
}

// The file the system loaded `module` from, read whole however long.
std::string ModulePath(HMODULE module) {
  for (DWORD size = MAX_PATH; size <= 65536; size *= 2) {
    std::string path(size, '\0');
    const DWORD n = GetModuleFileNameA(module, path.data(), size);
    if (n == 0) return {};
    if (n < size) return path.substr(0, n);
  }
  return {};
}

}  // namespace

std::string PluginFileProblem(const std::string& head) {
  const std::string build = "; build the plug-in with the kit's toolchain file (mingw-i686.cmake) and name its .dll";
  uint16_t magic = 0;
  uint32_t pe_at = 0, signature = 0;
  if (!ReadAt(head, 0, magic) || magic != IMAGE_DOS_SIGNATURE || !ReadAt(head, 0x3C, pe_at)) {
    return "not a 32-bit Windows DLL (not a Windows program file at all)" + build;
  }
  // With pe_at 128 the signature is at 128, the 20-byte file header at 132 and the optional
  // header's magic at 152. The signature read comes first and rejects a huge pe_at before the sums
  // could wrap.
  IMAGE_FILE_HEADER file{};
  uint16_t optional = 0;
  if (!ReadAt(head, pe_at, signature) || signature != IMAGE_NT_SIGNATURE || !ReadAt(head, pe_at + 4, file) ||
      !ReadAt(head, pe_at + 4 + sizeof file, optional)) {
    return "not a 32-bit Windows DLL (an MS-DOS program, or a damaged file)" + build;
  }
  if (file.Machine != IMAGE_FILE_MACHINE_I386 || optional != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
    const char* kind = file.Machine == IMAGE_FILE_MACHINE_AMD64 ? "a 64-bit x86-64 file"
                       : file.Machine == 0xAA64                 ? "a 64-bit ARM file"
                                                                : "a file for another processor";
    return std::string("not a 32-bit Windows DLL (") + kind + "; the host loads 32-bit plug-ins only)" + build;
  }
  if (!(file.Characteristics & IMAGE_FILE_DLL)) {
    return "not a 32-bit Windows DLL (a program, .exe, not a library)" + build;
  }
  return {};
}

PluginHost::PluginHost(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error_ = "cannot load the plug-in " + path + ": " +
             (attributes == INVALID_FILE_ATTRIBUTES ? ErrorText(GetLastError()) : "it is a folder");
    return;
  }
  std::string head;
  if (ReadHead(path, head)) {
    const std::string problem = PluginFileProblem(head);
    if (!problem.empty()) {
      error_ = "cannot load the plug-in " + path + ": " + problem;
      return;
    }
  }
  // The system searches its folders (the program's first) for any path that
  // is not a full one, "Nerevo.dll" and ".\\Nerevo.dll" alike: the file meant
  // is the one in the current folder, so it is loaded by its full path.
  const std::string full = FullPath(path);
  NotePluginFile(full, path);
  {
    const InPlugin in("DllMain (LoadLibrary)", true);
    module_.Reset(LoadLibraryA(full.c_str()));
    const DWORD error = GetLastError();
    ReportLoaderFault(!module_, reinterpret_cast<uintptr_t>(module_.Get()), ImageSize(module_.Get()));
    SetLastError(error);
  }
  if (!module_) {
    error_ = "cannot load the plug-in " + path + ": " + ErrorText(GetLastError(), path);
    return;
  }
  loaded_path_ = ModulePath(module_.Get());
  std::string missing;
  init_ = Resolve<decltype(init_)>(module_.Get(), "Init_Vora", missing);
  menu_ = Resolve<decltype(menu_)>(module_.Get(), "_菜单", missing);
  disable_ = Resolve<decltype(disable_)>(module_.Get(), "_禁用", missing);
  enable_ = Resolve<decltype(enable_)>(module_.Get(), "_启用", missing);
  unload_ = Resolve<decltype(unload_)>(module_.Get(), "_卸载", missing);
  for (size_t i = 0; i < std::size(kEventPushes); ++i) pushes_[i] = Resolve<void*>(module_.Get(), kEventPushes[i].entry, missing);
  ok_ = missing.empty();
  if (!ok_) error_ = path + " is no plug-in of this host: it lacks the exports" + missing;
}

PluginHost::~PluginHost() { Free(); }

const char* PluginHost::Init(TableCallback callback) {
  const InPlugin in("Init_Vora");
  // The entry takes the callback's address as a 32-bit number, which holds a whole pointer only in
  // a 32-bit build.
  return init_(reinterpret_cast<uint32_t>(callback));
}
int32_t PluginHost::Enable() {
  const InPlugin in("_启用");
  return enable_();
}
void PluginHost::Disable() {
  const InPlugin in("_禁用");
  disable_();
}
void PluginHost::Menu() {
  const InPlugin in("_菜单");
  menu_();
}
void PluginHost::Unload() {
  const InPlugin in("_卸载");
  unload_();
}

bool PluginHost::Push(const std::string& kind, const char* hex) {
  for (size_t i = 0; i < std::size(kEventPushes); ++i) {
    if (kind == PushKindName(kEventPushes[i])) {
      const InPlugin in(kEventPushes[i].entry);
      reinterpret_cast<void(__stdcall*)(const char*)>(pushes_[i])(hex);
      return true;
    }
  }
  return false;
}

// Does nothing once the module is gone, so the destructor may follow an explicit Free.
void PluginHost::Free() {
  if (!module_) return;
  const auto base = reinterpret_cast<uintptr_t>(module_.Get());
  const size_t size = ImageSize(module_.Get());  // read while the image is there
  const InPlugin in("DllMain (FreeLibrary)", true);
  module_.Reset();
  ReportLoaderFault(false, base, size);
}

}  // namespace hostsim
