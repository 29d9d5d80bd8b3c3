// soak: Nerevo.dll over a long run, against the simulated host, measuring
// committed private memory (VirtualQuery) per pass; then the same script work
// done through the JSON object outside the plug-in, in this process, so that
// the engine's own growth can be told from the plug-in's.
//
//   soak [short-passes] [long-passes]   (default 300 passes over 5 accounts,
//                                        3 over 300)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bridge/hex_text.h"
#include "hostsim/plugin_host.h"
#include "hostsim/simulated_host.h"
#include "script/script_json.h"
#include "test_support.h"

namespace {

uint64_t Committed() { return test::CommittedPrivateBytes(); }

std::string List(int accounts) {
  std::string list = "{";
  for (int i = 0; i < accounts; ++i) {
    list += (i ? ",\"" : "\"") + std::to_string(10001 + i) + "\":{\"附加信息\":\"" +
            (i % 2 ? "在线" : "正在执行缓存登录") + "\"}";
  }
  return list + "}";
}

// Bytes per pass over passes [warm-up, passes) of the plug-in's worker.
double PluginGrowth(const std::string& dll, int accounts, int passes, int warm_up) {
  hostsim::SimulatedHost host;
  const std::string list = List(accounts);
  host.SetReply("取框架QQ", hostsim::ScriptedReply::Text(BytesToHexText(ByteBuffer(list.begin(), list.end()))));
  host.SetDefaultReply(hostsim::ScriptedReply::Text("00"));
  hostsim::PluginHost plugin(dll);
  if (!plugin.ok()) return 0;
  plugin.Init(reinterpret_cast<hostsim::PluginHost::TableCallback>(hostsim::SimulatedHost::TableCallbackAddress()));
  plugin.Enable();
  const auto passes_so_far = [&] {
    int n = 0;
    for (const hostsim::HostCall& c : host.Calls()) n += c.name == "取框架QQ";
    return n;
  };
  while (passes_so_far() < warm_up + 1) Sleep(20);
  const uint64_t early = Committed();
  while (passes_so_far() < passes + 1) Sleep(20);
  const uint64_t late = Committed();
  plugin.Unload();
  plugin.Free();
  return (static_cast<double>(late) - static_cast<double>(early)) / (passes - warm_up);
}

// The same script work, pass for pass, through the JSON object in this process.
double EngineGrowth(int accounts, int passes, int warm_up) {
  const std::string list = List(accounts);
  ScriptJson json;
  std::vector<GbkText> names;
  uint64_t early = 0;
  for (int pass = 0; pass < passes; ++pass) {
    if (pass == warm_up) early = Committed();
    json.Parse(list);
    json.GetMemberNames(names);
    for (const GbkText& name : names) {
      json.GetText("['" + name + "'].附加信息");
      json.GetText("['" + name + "'].附加信息");
    }
  }
  return (static_cast<double>(Committed()) - static_cast<double>(early)) / (passes - warm_up);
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
    const double plugin = PluginGrowth(dll, r.accounts, r.passes, r.warm_up);
    const double engine = EngineGrowth(r.accounts, r.passes, r.warm_up);
    printf("%4d accounts, passes %d..%d: plug-in %+.0f bytes/pass, the same script work outside it %+.0f bytes/pass, "
           "difference %+.0f\n",
           r.accounts, r.warm_up + 1, r.passes, plugin, engine, plugin - engine);
    fflush(stdout);
  }
  return 0;
}
