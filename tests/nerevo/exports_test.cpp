// Nerevo.dll as the host sees it: the export table, the imports and the worker
// lifecycle, loaded for real.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "nerevo/dll_imports.h"
#include "test_support.h"
#include "win/process_threads.h"
#include "win/unique_handle.h"

namespace {

// The twelve exports in ordinal order, as GBK bytes.
const std::vector<std::string> kExports = {
    "Init_Vora", "_菜单", "_禁用", "_启用", "_推送好友事件", "_推送好友消息",
    "_推送临时消息", "_推送频道消息", "_推送群聊事件", "_推送群聊消息", "_推送自身事件", "_卸载",
};

// The module handle is the address the image is mapped at, so the headers are read straight from
// memory: the DOS header's e_lfanew leads to the PE headers. The 32-bit header layout is assumed,
// so the module must be a 32-bit image. The result points into that image and is valid only while
// the module stays loaded; index is not checked.
const IMAGE_DATA_DIRECTORY& Directory(HMODULE module, int index) {
  auto base = reinterpret_cast<const uint8_t*>(module);
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  return nt->OptionalHeader.DataDirectory[index];
}

// Gives each test its own copy of the DLL, loaded but not initialised. TearDown lets the module go
// before folder_ is destroyed, since Windows will not delete the file of a mapped DLL.
class LoadedDll : public ::testing::Test {
 protected:
  void SetUp() override {
    dll_path_ = folder_.CopyDll();
    module_.Reset(LoadLibraryA(dll_path_.c_str()));
    ASSERT_TRUE(module_);
  }
  void TearDown() override { module_.Reset(); }
  // F must name the export's exact signature and __stdcall: the casts switch off type checking,
  // and a wrong convention would unbalance the stack. A missing name gives null.
  template <typename F>
  F Export(const std::string& name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_.Get(), name.c_str())));
  }

  test::TempFolder folder_;
  std::string dll_path_;
  UniqueModule module_;
};

TEST(Platform, AnsiCodePageIs936AndChineseFileNamesWork) {
  EXPECT_EQ(GetACP(), 936u);
  // Each character is two GBK bytes, so this holds only if the compiler stored the literal in code
  // page 936.
  EXPECT_EQ(std::string("名称"), test::Bytes({0xC3, 0xFB, 0xB3, 0xC6}));
  test::TempFolder folder;
  const std::string path = folder.File("配置.ini");
  {
    // Opened with share mode 0, so this handle has to close at the end of the block before the
    // file can be opened again for reading.
    const UniqueFileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file) << "error " << GetLastError();
    DWORD written = 0;
    WriteFile(file.Get(), "60", 2, &written, nullptr);
  }
  char buffer[8] = {};
  DWORD read = 0;
  {
    const UniqueFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr);
  }
  EXPECT_EQ(std::string(buffer, read), "60");
}

TEST_F(LoadedDll, ExportsTwelveNamesAtOrdinalsOneToTwelve) {
  const auto& dir = Directory(module_.Get(), IMAGE_DIRECTORY_ENTRY_EXPORT);
  auto base = reinterpret_cast<const uint8_t*>(module_.Get());
  // Addresses in the export directory are offsets from the load address, hence base is added to
  // each.
  auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  EXPECT_STREQ(reinterpret_cast<const char*>(base + exports->Name), "Nerevo.dll");
  // Equal counts with ordinal base 1 leave no room for an export without a name or for a gap in
  // the ordinals.
  EXPECT_EQ(exports->NumberOfNames, 12u);
  EXPECT_EQ(exports->NumberOfFunctions, 12u);
  EXPECT_EQ(exports->Base, 1u);
  for (size_t i = 0; i < kExports.size(); ++i) {
    FARPROC by_name = GetProcAddress(module_.Get(), kExports[i].c_str());
    // Ordinal is index plus one: kExports[0] is ordinal 1 and kExports[11] is ordinal 12.
    FARPROC by_ordinal = GetProcAddress(module_.Get(), MAKEINTRESOURCEA(i + 1));
    EXPECT_NE(by_name, nullptr) << i + 1;
    EXPECT_EQ(by_name, by_ordinal) << i + 1;
  }
  // No decorated or extra names.
  auto names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    const std::string name = reinterpret_cast<const char*>(base + names[i]);
    EXPECT_NE(std::find(kExports.begin(), kExports.end(), name), kExports.end()) << name;
  }
}

TEST_F(LoadedDll, ImportsOnlySystemLibraries) {
  const auto& dir = Directory(module_.Get(), IMAGE_DIRECTORY_ENTRY_IMPORT);
  auto base = reinterpret_cast<const uint8_t*>(module_.Get());
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  int count = 0;
  // The import table carries no count; a descriptor whose Name is zero ends it.
  for (auto d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    const std::string name = reinterpret_cast<const char*>(base + d->Name);
    const std::string in_system = std::string(system) + "\\" + name;
    EXPECT_NE(GetFileAttributesA(in_system.c_str()), INVALID_FILE_ATTRIBUTES) << name << " is not a system DLL";
    // Also turns down compiler runtimes such as libstdc++-6.dll, even where a copy sits in the
    // system folder.
    EXPECT_EQ(name.find("lib"), std::string::npos) << name;
    ++count;
  }
  // Without this, an import table read as empty would pass the loop unchecked.
  EXPECT_GT(count, 0);
}

// The import table against the list kept with the tests: nothing more and
// nothing less (a function imported by ordinal shows as #n).
TEST_F(LoadedDll, ImportsExactlyTheKeptList) {
  const auto& dir = Directory(module_.Get(), IMAGE_DIRECTORY_ENTRY_IMPORT);
  auto base = reinterpret_cast<const uint8_t*>(module_.Get());
  std::set<std::pair<std::string, std::string>> imported;
  for (auto d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    const std::string library = reinterpret_cast<const char*>(base + d->Name);
    // The names stay in the lookup table; the loader overwrites the other.
    for (auto t = reinterpret_cast<const IMAGE_THUNK_DATA32*>(base + d->OriginalFirstThunk); t->u1.AddressOfData; ++t) {
      if (IMAGE_SNAP_BY_ORDINAL32(t->u1.Ordinal)) {
        std::string ordinal = "#";
        ordinal += std::to_string(IMAGE_ORDINAL32(t->u1.Ordinal));
        imported.emplace(library, ordinal);
      } else {
        auto by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + t->u1.AddressOfData);
        imported.emplace(library, reinterpret_cast<const char*>(by_name->Name));
      }
    }
  }
  std::set<std::pair<std::string, std::string>> kept;
  for (const DllImport& entry : kNerevoImports) kept.emplace(entry.library, entry.function);
  for (const auto& [library, function] : imported) {
    EXPECT_TRUE(kept.count({library, function})) << library << " " << function << " is imported but not in dll_imports.h";
  }
  for (const auto& [library, function] : kept) {
    EXPECT_TRUE(imported.count({library, function})) << library << " " << function << " is listed but not imported";
  }
  EXPECT_FALSE(imported.count({"KERNEL32.dll", "SetSystemTime"}));
}

TEST_F(LoadedDll, EnableStartsOneWorkerAndDisableOrUnloadEndIt) {
  auto enable = Export<int32_t(__stdcall*)()>("_启用");
  auto disable = Export<void(__stdcall*)()>("_禁用");
  auto unload = Export<void(__stdcall*)()>("_卸载");
  const int base = CountOwnThreads();

  disable();  // before any enable: nothing
  unload();
  EXPECT_EQ(CountOwnThreads(), base);

  EXPECT_EQ(enable(), 1);
  EXPECT_EQ(CountOwnThreads(), base + 1);
  const test::Stopwatch watch;
  disable();
  EXPECT_LT(watch.Ms(), 1000u);  // half the stop's grace
  EXPECT_EQ(CountOwnThreads(), base);

  EXPECT_EQ(enable(), 1);
  EXPECT_EQ(enable(), 1);  // a second enable keeps the running worker
  EXPECT_EQ(CountOwnThreads(), base + 1);
  disable();
  EXPECT_EQ(CountOwnThreads(), base);

  EXPECT_EQ(enable(), 1);
  unload();
  EXPECT_EQ(CountOwnThreads(), base);
}

TEST_F(LoadedDll, WorkerEndsWithExitCodeAllOnes) {
  auto enable = Export<int32_t(__stdcall*)()>("_启用");
  auto disable = Export<void(__stdcall*)()>("_禁用");
  const std::vector<DWORD> before = OwnThreadIds();
  enable();
  UniqueThread worker;
  for (DWORD id : OwnThreadIds()) {
    if (std::find(before.begin(), before.end(), id) == before.end()) {
      // Opened while the worker still runs: the handle keeps the thread object, and with it the
      // exit code, after the thread has ended.
      worker.Reset(OpenThread(THREAD_QUERY_INFORMATION | SYNCHRONIZE, FALSE, id));
    }
  }
  ASSERT_TRUE(worker);
  disable();
  // A zero timeout only looks, so the worker must already have ended when disable returns.
  EXPECT_EQ(WaitForSingleObject(worker.Get(), 0), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(worker.Get(), &code);
  EXPECT_EQ(code, 0xFFFFFFFFu);
}

TEST_F(LoadedDll, EventEntriesTakeNullAndNeverWriteTheHostText) {
  const char* const hex = "00 01 02";
  std::string host_text = hex;
  // Indexes 4 to 10 are the seven push entries; Init, menu, disable and enable come before them
  // and unload after.
  for (size_t i = 4; i <= 10; ++i) {
    auto push = Export<void(__stdcall*)(const char*)>(kExports[i]);
    ASSERT_NE(push, nullptr);
    push(nullptr);
    push("");
    push(host_text.c_str());
  }
  EXPECT_EQ(host_text, hex);
}

TEST(Lifecycle, UnloadWithoutInitReleasesCleanly) {
  test::TempFolder folder;
  const std::string path = folder.CopyDll();
  for (int i = 0; i < 3; ++i) {
    UniqueModule module(LoadLibraryA(path.c_str()));
    ASSERT_TRUE(module);
    // Release hands over ownership, so the library is freed once, here, where the result can be
    // checked.
    EXPECT_TRUE(FreeLibrary(module.Release()));
  }
}

}  // namespace
