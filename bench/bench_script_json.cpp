// One re-login pass over a 5,000-account list, the way the worker reads it:
// parse the list, list the root's member names, read every account's
// 附加信息 by path. Prints the time of each step per pass, next to two
// baselines measured in the same run: a fresh engine alone (parsing "{}") and
// one bare evaluation of "1" (the floor of every path read).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "script/dispatch.h"
#include "script/script_json.h"
#include "win/variant.h"

namespace {

constexpr int kAccounts = 5000;
constexpr int kPasses = 5;

double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

GbkText AccountList() {
  GbkText json = "{";
  for (int i = 0; i < kAccounts; ++i) {
    if (i) json += ",";
    const std::string id = std::to_string(100000000 + i * 7);
    json += "\"" + id + "\":{\"QQ\":\"" + id + "\",\"昵称\":\"账号" + std::to_string(i) +
            "\",\"附加信息\":\"" + (i % 3 ? "正在执行缓存登录" : "登录失败，缓存未失效，请重新登录") +
            "\",\"在线\":" + (i % 2 ? "true" : "false") + ",\"等级\":" + std::to_string(i % 64) + "}";
  }
  return json + "}";
}

}  // namespace

int main() {
  const GbkText list = AccountList();
  double engine = 0, parse = 0, names_time = 0, reads = 0, bare = 0;
  int found = 0;
  ScriptJson json;
  std::vector<GbkText> names;
  for (int pass = 0; pass < kPasses; ++pass) {
    double t = Now();
    json.Parse("{}");
    engine += Now() - t;

    t = Now();
    json.Parse(list);
    parse += Now() - t;

    t = Now();
    json.GetMemberNames(names);
    names_time += Now() - t;

    t = Now();
    for (const auto& name : names) {
      if (json.GetText("['" + name + "'].附加信息") == "正在执行缓存登录") ++found;
    }
    reads += Now() - t;

    const ComPtr<IDispatch> control = json.GetEngine();
    const Variant one = Variant::Text(L"1");
    t = Now();
    for (int i = 0; i < kAccounts; ++i) {
      Variant result;
      CallMethod(control.Get(), L"Eval", {&one}, &result);
    }
    bare += Now() - t;
  }
  const double ms = 1000.0 / kPasses;
  const double pass_ms = (parse + names_time + reads) * ms;
  std::printf("accounts %d (%zu bytes of JSON), %d names, %d candidates per pass\n", kAccounts, list.size(),
              static_cast<int>(names.size()), found / kPasses);
  std::printf("fresh engine alone (Parse of {})   %8.1f ms\n", engine * ms);
  std::printf("Parse of the list                  %8.1f ms (%.1fx a fresh engine)\n", parse * ms, parse / engine);
  std::printf("GetMemberNames                     %8.1f ms\n", names_time * ms);
  std::printf("GetText x %d                     %8.1f ms (%.1f us each, %.1fx a bare Eval of 1)\n", kAccounts,
              reads * ms, reads * ms * 1000.0 / kAccounts, reads / bare);
  std::printf("one pass                           %8.1f ms\n", pass_ms);
  return 0;
}
