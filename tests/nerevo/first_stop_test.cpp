// The first _禁用 right after _启用 (start delay 0), in fresh processes, where
// the worker's start is the process's first use of the script components and
// of the window system: it returns within 150 ms, and no thread of the
// plug-in is left. Each run is this test program started again with only the
// child test selected.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hostsim/plugin_host.h"
#include "hostsim/simulated_host.h"
#include "test_support.h"
#include "win/process_threads.h"
#include "win/unique_handle.h"

namespace {

const char kChildFolder[] = "NEREVO_FIRST_STOP_FOLDER";
constexpr DWORD kThreadLeft = 100000;

// The child: one enable and an immediate disable; the exit code is the
// disable's milliseconds, or kThreadLeft when a thread of the plug-in is left.
TEST(FirstStopChild, EnableThenDisable) {
  char folder[MAX_PATH] = {};
  if (!GetEnvironmentVariableA(kChildFolder, folder, MAX_PATH)) GTEST_SKIP() << "run by FirstStop only";
  hostsim::SimulatedHost host;
  const int threads = CountOwnThreads();
  hostsim::PluginHost plugin(std::string(folder) + "\\Nerevo.dll");
  ASSERT_TRUE(plugin.ok()) << plugin.error();
  plugin.Init(reinterpret_cast<hostsim::PluginHost::TableCallback>(hostsim::SimulatedHost::TableCallbackAddress()));
  LARGE_INTEGER frequency, a, b;
  QueryPerformanceFrequency(&frequency);
  plugin.Enable();
  QueryPerformanceCounter(&a);
  plugin.Disable();
  QueryPerformanceCounter(&b);
  const DWORD ms = static_cast<DWORD>((b.QuadPart - a.QuadPart) * 1000 / frequency.QuadPart);
  const bool left = CountOwnThreads() != threads;
  fflush(stdout);
  ExitProcess(left ? kThreadLeft : ms);
}

TEST(FirstStop, WithinA150MsInTenFreshProcesses) {
  test::TempFolder folder;
  folder.CopyDllWithoutDelays(60);
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  SetEnvironmentVariableA(kChildFolder, folder.path().c_str());
  std::vector<DWORD> runs;
  for (int run = 0; run < 10; ++run) {
    std::string command = std::string("\"") + program + "\" --gtest_filter=FirstStopChild.*";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    const UniqueKernelHandle child(process.hProcess);
    const UniqueThread child_thread(process.hThread);
    ASSERT_EQ(WaitForSingleObject(child.Get(), 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(child.Get(), &code);
    runs.push_back(code);
  }
  SetEnvironmentVariableA(kChildFolder, nullptr);
  printf("  first _禁用 after _启用 in 10 fresh processes, ms:");
  for (DWORD ms : runs) printf(" %lu", ms);
  printf("\n");
  for (DWORD ms : runs) {
    EXPECT_NE(ms, kThreadLeft) << "a thread of the plug-in was left";
    EXPECT_LT(ms, 150u);
  }
}

}  // namespace
