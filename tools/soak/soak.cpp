// soak: Nerevo.dll over a long run, against the simulated host, measuring
// per pass committed private memory (VirtualQuery) and the live blocks of the
// process's heaps (HeapWalk); then the same script work done through the JSON
// object outside the plug-in, in this process, so that the engine's own
// growth can be told from the plug-in's.
//
// The simulated host lives in this process too: it is told to keep nothing
// per call (the call log is emptied at every call), and the samples are taken
// on the worker's thread as it asks for the account list, the same moment of
// every pass.
//
//   soak [short-passes] [long-passes]   (default 300 passes over 5 accounts,
//                                        3 over 300)
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bridge/hex_text.h"
#include "hostsim/plugin_host.h"
#include "hostsim/simulated_host.h"
#include "script/script_json.h"
#include "test_support.h"
#include "win/unique_handle.h"

namespace {

struct Sample {
  uint64_t committed = 0;     // committed private bytes
  int64_t blocks = 0;         // live blocks in all of the process's heaps
  int64_t block_bytes = 0;    // and their bytes
};

// Live blocks of one heap.
void WalkHeap(HANDLE heap, Sample& s) {
  if (!HeapLock(heap)) return;
  PROCESS_HEAP_ENTRY entry = {};
  while (HeapWalk(heap, &entry)) {
    if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
      ++s.blocks;
      s.block_bytes += entry.cbData;
    }
  }
  HeapUnlock(heap);
}

// Allocates nothing: it runs inside a host call on the worker's thread.
Sample Take() {
  Sample s;
  s.committed = test::CommittedPrivateBytes();
  HANDLE heaps[64];
  const DWORD n = GetProcessHeaps(64, heaps);
  for (DWORD i = 0; i < n && i < 64; ++i) WalkHeap(heaps[i], s);
  return s;
}

struct Growth {
  double committed = 0, blocks = 0, block_bytes = 0;  // per pass
};

Growth PerPass(const Sample& early, const Sample& late, int passes) {
  return {(static_cast<double>(late.committed) - static_cast<double>(early.committed)) / passes,
          static_cast<double>(late.blocks - early.blocks) / passes,
          static_cast<double>(late.block_bytes - early.block_bytes) / passes};
}

std::string List(int accounts) {
  std::string list = "{";
  for (int i = 0; i < accounts; ++i) {
    list += (i ? ",\"" : "\"") + std::to_string(10001 + i) + "\":{\"附加信息\":\"" +
            (i % 2 ? "在线" : "正在执行缓存登录") + "\"}";
  }
  return list + "}";
}

// Growth per pass over passes [warm-up, passes) of the plug-in's worker;
// nothing when the library cannot be loaded.
std::optional<Growth> PluginGrowth(const std::string& dll, int accounts, int passes, int warm_up) {
  hostsim::SimulatedHost host;
  const std::string list = List(accounts);
  host.SetReply("取框架QQ", hostsim::ScriptedReply::Text(BytesToHexText(ByteBuffer(list.begin(), list.end()))));
  host.SetDefaultReply(hostsim::ScriptedReply::Text("00"));
  std::atomic<int> started{0};
  Sample early, late;
  const UniqueKernelHandle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  host.SetCallObserver([&](const hostsim::HostCall& call) {
    host.ClearCalls();  // the simulated host keeps nothing per call
    if (call.name != "取框架QQ") return;
    const int pass = ++started;  // the pass that asks now
    if (pass == warm_up + 1) early = Take();
    if (pass == passes + 1) {
      late = Take();
      SetEvent(done.Get());
    }
  });
  hostsim::PluginHost plugin(dll);
  if (!plugin.ok()) {
    fprintf(stderr, "soak: %s\n", plugin.error().c_str());
    return std::nullopt;
  }
  plugin.Init(reinterpret_cast<hostsim::PluginHost::TableCallback>(hostsim::SimulatedHost::TableCallbackAddress()));
  plugin.Enable();
  WaitForSingleObject(done.Get(), INFINITE);
  plugin.Unload();
  plugin.Free();
  host.SetCallObserver(nullptr);
  return PerPass(early, late, passes - warm_up);
}

// The same script work, pass for pass, through the JSON object in this process.
Growth EngineGrowth(int accounts, int passes, int warm_up) {
  const std::string list = List(accounts);
  ScriptJson json;
  std::vector<GbkText> names;
  Sample early;
  for (int pass = 0; pass < passes; ++pass) {
    if (pass == warm_up) early = Take();
    json.Parse(list);
    json.GetMemberNames(names);
    for (const GbkText& name : names) {
      json.GetText("['" + name + "'].附加信息");
      json.GetText("['" + name + "'].附加信息");
    }
  }
  return PerPass(early, Take(), passes - warm_up);
}

}  // namespace

int main(int argc, char** argv) {
  const int short_passes = argc > 1 ? atoi(argv[1]) : 300;
  const int long_passes = argc > 2 ? atoi(argv[2]) : 3;
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  folder = folder.substr(0, folder.find_last_of('\\'));
  // A scratch copy with delays 0 and 0, so the passes follow each other (at
  // least a second apart).
  const std::string scratch = folder + "\\soak";
  CreateDirectoryA(scratch.c_str(), nullptr);
  CopyFileA((folder + "\\Nerevo.dll").c_str(), (scratch + "\\Nerevo.dll").c_str(), FALSE);
  WritePrivateProfileStringA("延迟配置", "启动延迟", "0", (scratch + "\\配置.ini").c_str());
  WritePrivateProfileStringA("延迟配置", "每次延迟", "0", (scratch + "\\配置.ini").c_str());
  const std::string dll = scratch + "\\Nerevo.dll";

  const struct {
    int accounts, passes, warm_up;
  } runs[] = {{5, short_passes, short_passes / 10}, {300, long_passes + 1, 1}};
  for (const auto& r : runs) {
    const std::optional<Growth> measured = PluginGrowth(dll, r.accounts, r.passes, r.warm_up);
    if (!measured) return 1;
    const Growth& plugin = *measured;
    const Growth engine = EngineGrowth(r.accounts, r.passes, r.warm_up);
    printf("%4d accounts, passes %d..%d, per pass:\n", r.accounts, r.warm_up + 1, r.passes);
    printf("  plug-in:                          %+9.0f bytes committed, %+7.1f heap blocks, %+8.0f heap bytes\n",
           plugin.committed, plugin.blocks, plugin.block_bytes);
    printf("  the same script work outside it:  %+9.0f bytes committed, %+7.1f heap blocks, %+8.0f heap bytes\n",
           engine.committed, engine.blocks, engine.block_bytes);
    printf("  the plug-in's own share:          %+9.0f bytes committed, %+7.1f heap blocks, %+8.0f heap bytes\n",
           plugin.committed - engine.committed, plugin.blocks - engine.blocks, plugin.block_bytes - engine.block_bytes);
    fflush(stdout);
  }
  return 0;
}
