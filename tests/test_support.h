// Helpers shared by the test programs (header only): where Nerevo.dll and
// hostsim.exe are, temporary folders and their files, Nerevo's settings
// without delays, the one clock of the time bounds and polling on it, runs of
// hostsim.exe, a probe of the process that works under Wine (committed private
// memory from VirtualQuery; thread counts are in win/process_threads.h), and
// patches of a module's import slots.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "win/unique_handle.h"

namespace test {

// The folder of the running test program: Nerevo.dll and hostsim.exe are built
// beside it.
inline std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text(path);
  return text.substr(0, text.find_last_of("\\/"));
}

inline std::string BuiltDllPath() { return ProgramFolder() + "\\Nerevo.dll"; }
inline std::string HostsimPath() { return ProgramFolder() + "\\hostsim.exe"; }

// Nerevo's settings file for a worker that starts its first pass at once:
// 启动延迟=0 and 每次延迟 `interval_s` seconds, then, when given, the lines of
// its [重登配置] section (each ending in CR LF).
inline std::string SettingsWithoutDelays(int interval_s = 0, const std::string& relogin_lines = "") {
  std::string text = "[延迟配置]\r\n启动延迟=0\r\n每次延迟=" + std::to_string(interval_s) + "\r\n";
  if (!relogin_lines.empty()) text += "[重登配置]\r\n" + relogin_lines;
  return text;
}

// Milliseconds since it was made or restarted, by the tick count: the clock of
// every time bound in the tests.
class Stopwatch {
 public:
  DWORD Ms() const { return GetTickCount() - start_; }
  void Restart() { start_ = GetTickCount(); }

 private:
  DWORD start_ = GetTickCount();
};

// Polls every 5 ms while `pending()` holds, for at most `limit_ms`.
template <typename Pending>
void WaitWhile(Pending pending, DWORD limit_ms = 10000) {
  for (const Stopwatch watch; pending() && watch.Ms() < limit_ms;) Sleep(5);
}

// A fresh, empty temporary folder, removed with everything in it at scope end.
class TempFolder {
 public:
  TempFolder() {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    static LONG counter = 0;
    path_ = std::string(base) + "nerevo_test_" + std::to_string(GetCurrentProcessId()) + "_" +
            std::to_string(InterlockedIncrement(&counter));
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~TempFolder() { RemoveTree(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

  // Copies the built Nerevo.dll into this folder and returns the copy's path,
  // so that its settings file lands here and not beside the build.
  std::string CopyDll() const {
    const std::string target = File("Nerevo.dll");
    CopyFileA(BuiltDllPath().c_str(), target.c_str(), FALSE);
    return target;
  }
  // CopyDll with the settings file 配置.ini of SettingsWithoutDelays beside it.
  std::string CopyDllWithoutDelays(int interval_s = 0, const std::string& relogin_lines = "") const;

 private:
  static void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA found;
    const UniqueFind search(FindFirstFileA((dir + "\\*").c_str(), &found));
    if (search) {
      do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const std::string full = dir + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(full);
        } else {
          DeleteFileA(full.c_str());
        }
      } while (FindNextFileA(search.Get(), &found));
    }
    RemoveDirectoryA(dir.c_str());
  }

  std::string path_;
};

// The bytes of the file at `path` ("" when it cannot be read).
inline std::string ReadFileBytes(const std::string& path) {
  const UniqueFileHandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
  std::string bytes;
  if (!f) return bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(f.Get(), buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  return bytes;
}

// Makes `bytes` the whole content of the file at `path`.
inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  const UniqueFileHandle f(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      CREATE_ALWAYS, 0, nullptr));
  if (!f) return;
  DWORD written = 0;
  WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

inline std::string TempFolder::CopyDllWithoutDelays(int interval_s, const std::string& relogin_lines) const {
  WriteFileBytes(File("配置.ini"), SettingsWithoutDelays(interval_s, relogin_lines));
  return CopyDll();
}

// A run of hostsim.exe: its exit code and what it printed (UTF-8, as it
// writes to a file).
struct HostsimRun {
  DWORD exit_code = 0xFFFFFFFF;
  std::string output;
};

// Runs hostsim.exe with `arguments` (quoted as a command line wants them),
// its standard output and error going to the file `output_path`, in the
// current folder `folder` (this program's own when empty), and waits at most
// a minute for it to end.
inline HostsimRun RunHostsim(const std::string& arguments, const std::string& output_path,
                             const std::string& folder = "") {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  UniqueFileHandle out(
      CreateFileA(output_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out.Get();
  startup.hStdError = out.Get();
  PROCESS_INFORMATION process{};
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal
  // plus a temporary string here.
  std::string command = "\"";
  command += HostsimPath();
  command += "\" ";
  command += arguments;
  HostsimRun run;
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
    const UniqueThread thread(process.hThread);
    const UniqueKernelHandle child(process.hProcess);
    WaitForSingleObject(child.Get(), 60000);
    GetExitCodeProcess(child.Get(), &run.exit_code);
  }
  out.Reset();  // closed before the output is read
  run.output = ReadFileBytes(output_path);
  return run;
}

// Sum of the committed private regions of this process.
inline uint64_t CommittedPrivateBytes() {
  uint64_t total = 0;
  MEMORY_BASIC_INFORMATION info;
  for (uintptr_t address = 0; VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info) == sizeof info;) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    const uintptr_t next = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return total;
}

// Points every import slot of `module` that holds the function `target` at
// `replacement` while the object lives. Used to count or refuse the heap
// calls a module makes (HeapAlloc and the like, as the module's import table
// names them).
class ImportPatch {
 public:
  ImportPatch(HMODULE module, const void* target, const void* replacement) {
    const auto* base = reinterpret_cast<const uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) return;
    for (auto d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
      for (auto slot = reinterpret_cast<uintptr_t*>(const_cast<uint8_t*>(base) + d->FirstThunk); *slot; ++slot) {
        if (*slot == reinterpret_cast<uintptr_t>(target)) slots_.push_back(slot);
      }
    }
    for (uintptr_t* slot : slots_) Write(slot, reinterpret_cast<uintptr_t>(replacement));
    target_ = reinterpret_cast<uintptr_t>(target);
  }
  ~ImportPatch() {
    for (uintptr_t* slot : slots_) Write(slot, target_);
  }
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  size_t slots() const { return slots_.size(); }

 private:
  static void Write(uintptr_t* slot, uintptr_t value) {
    DWORD old = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, old, &old);
  }

  std::vector<uintptr_t*> slots_;
  uintptr_t target_ = 0;
};

// The address a module's import of kernel32's `name` resolves to.
inline const void* Kernel32Function(const char* name) {
  return reinterpret_cast<const void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name));
}

// Bytes from a list of byte values, for readable expected packets.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

}  // namespace test
