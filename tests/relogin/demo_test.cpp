// The demo as a user runs it: hostsim.exe with --demo, a copy of Nerevo.dll,
// the user's own account list and answers; its printed account of events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "test_support.h"

namespace {

// Runs the demo against the DLL copy in the test's own folder and hands back exit code and output.
// Each test first fills that folder, then matches the printed text, and two of them also read back
// the settings file beside the DLL. The DLL path is quoted so that a folder name with blanks stays
// one argument.
test::HostsimRun RunHostsim(const test::TempFolder& folder, const std::string& arguments) {
  const std::string dll = folder.File("Nerevo.dll");  // a named string: GCC 12 warns falsely on a temporary
  return test::RunHostsim("\"" + dll + "\" " + arguments, folder.File("out.txt"));
}

// 20001 and 20002 both carry a text that makes them candidates, but only 20002 is allowed. Two
// passes therefore give one "x2" line for logins and one for refusals, while 20003, with no extra
// information, is never asked about.
TEST(Demo, ShowsTheWorkerAtWorkOnTheUsersOwnList) {
  test::TempFolder folder;
  folder.CopyDll();
  // UTF-8, as a user writes the file.
  test::WriteFileBytes(folder.File("accounts.json"),
                       "{\"20001\":{\"\xE9\x99\x84\xE5\x8A\xA0\xE4\xBF\xA1\xE6\x81\xAF\":"
                       "\"\xE6\xAD\xA3\xE5\x9C\xA8\xE6\x89\xA7\xE8\xA1\x8C\xE7\xBC\x93\xE5\xAD\x98\xE7\x99\xBB\xE5\xBD\x95\"},"
                       "\"20002\":{\"\xE9\x99\x84\xE5\x8A\xA0\xE4\xBF\xA1\xE6\x81\xAF\":"
                       "\"\xE6\xAD\xA3\xE5\x9C\xA8\xE6\x89\xA7\xE8\xA1\x8C\xE7\xBC\x93\xE5\xAD\x98\xE7\x99\xBB\xE5\xBD\x95\"},"
                       "\"20003\":{}}");
  const test::HostsimRun run = RunHostsim(folder, "--demo --accounts \"" + folder.File("accounts.json") +
                                                     "\" --allow 20002 --start-delay 0 --interval 1 --passes 2");
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  const std::string& out = run.output;
  EXPECT_NE(out.find("\xE7\xA7\x92\xE5\x90\x8E\xE5\x90\xAF\xE5\x8A\xA8"), std::string::npos) << out;  // 秒后启动 in UTF-8
  EXPECT_NE(out.find("pass 2:"), std::string::npos) << out;
  EXPECT_NE(out.find("20002        brought online"), std::string::npos) << out;
  EXPECT_EQ(out.find("20001        brought online"), std::string::npos) << out;
  EXPECT_NE(out.find("brought online   20002 x2"), std::string::npos) << out;
  EXPECT_NE(out.find("host said no     20001 x2"), std::string::npos) << out;
  EXPECT_NE(out.find("not asked        20003"), std::string::npos) << out;
  EXPECT_NE(out.find("no thread of the plug-in is left"), std::string::npos) << out;

  // The delays went to the settings file beside the DLL.
  char value[16] = {};
  // The default is empty, so a missing file or key fails the comparison with "1", the value given
  // as --interval.
  GetPrivateProfileStringA("延迟配置", "每次延迟", "", value, sizeof value, folder.File("配置.ini").c_str());
  EXPECT_STREQ(value, "1");
}

// UTF-8 bytes, as the demo prints them and a user writes files (this file's
// narrow literals are GBK).
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(Demo, TakesTheTuningFromTheUsersSettingsFileAndOptions) {
  test::TempFolder folder;
  folder.CopyDll();
  test::WriteFileBytes(folder.File("accounts.json"),
                       U8(u8"{\"20001\":{\"附加信息\":\"正在执行缓存登录\"},\"20002\":{\"附加信息\":\"掉线\"},"
                          u8"\"20003\":{\"附加信息\":\"在线\"}}"));
  test::WriteFileBytes(folder.File("mine.ini"),
                       U8(u8"[延迟配置]\r\n启动延迟=0\r\n每次延迟=1\r\n[重登配置]\r\n最多尝试=1\r\n"));
  const test::HostsimRun run =
      RunHostsim(folder, "--demo --accounts \"" + folder.File("accounts.json") + "\" --settings \"" +
                             folder.File("mine.ini") + "\" --triggers Offline|掉线 --allow 20002 --log-outcomes --passes 3");
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  const std::string& out = run.output;
  EXPECT_NE(out.find(U8(u8"启动延迟=0, 每次延迟=1")), std::string::npos) << out;  // the user's delays stand
  EXPECT_NE(out.find("your file is UTF-8: written beside the plug-in as GBK"), std::string::npos) << out;
  EXPECT_NE(out.find(U8(u8"20002        掉线")), std::string::npos) << out;
  EXPECT_NE(out.find(U8(u8"Nerevo：账号20002获准二次登录，已上线")), std::string::npos) << out;
  EXPECT_NE(out.find(U8(u8"Nerevo：账号20001已尝试1次，不再重登")), std::string::npos) << out;
  EXPECT_NE(out.find("candidates left alone in pass 2: 20001, 20002"), std::string::npos) << out;
  EXPECT_NE(out.find("brought online   20002\n"), std::string::npos) << out;  // once: the limit
  EXPECT_NE(out.find("host said no     20001\n"), std::string::npos) << out;
  EXPECT_NE(out.find("not asked        20003"), std::string::npos) << out;

  const std::string ini = folder.File("配置.ini");
  char value[64] = {};
  GetPrivateProfileStringA("重登配置", "触发状态", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "Offline|掉线");
  GetPrivateProfileStringA("重登配置", "记录结果", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "1");
  GetPrivateProfileStringA("延迟配置", "每次延迟", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "1");
}

// The bad options cover values out of range, text that is not a number, an unknown name, a missing
// value and a missing file. "1,a" shows that one good account does not save a list. Exit code 2
// sets a refusal apart from the 0 of a finished demo.
TEST(Demo, RefusesBadOptions) {
  test::TempFolder folder;
  folder.CopyDll();
  for (const char* options : {"--demo --passes 0", "--demo --interval x", "--demo --allow 1,a", "--demo --colour red",
                              "--demo --accounts", "--demo --accounts missing.json", "--demo --max-attempts -1",
                              "--demo --retry-interval 2s", "--demo --settings missing.ini", "--demo --triggers"}) {
    const test::HostsimRun run = RunHostsim(folder, options);
    EXPECT_EQ(run.exit_code, 2u) << options << ": " << run.output;
  }
}

// The file as the plug-in reads it: GBK, taken as it is.
TEST(Demo, TakesASettingsFileInGbkAsThePluginDoes) {
  test::TempFolder folder;
  folder.CopyDll();
  test::WriteFileBytes(folder.File("mine.ini"), "[延迟配置]\r\n启动延迟=0\r\n每次延迟=1\r\n[重登配置]\r\n最多尝试=1x\r\n");
  const test::HostsimRun run = RunHostsim(folder, "--demo --settings \"" + folder.File("mine.ini") + "\" --passes 1");
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_NE(run.output.find(U8(u8"启动延迟=0, 每次延迟=1")), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("your file is UTF-8"), std::string::npos) << run.output;
  // The plug-in names the value that means nothing.
  EXPECT_NE(run.output.find(U8(u8"已忽略：最多尝试=“1x”（数字后有多余字符）")), std::string::npos) << run.output;
}

// Seconds from the start of the run at the line holding `marker` ("[ 12.34 s] ...").
double SecondsAt(const std::string& out, const std::string& marker) {
  const size_t at = out.find(marker);
  if (at == std::string::npos) return -1;
  const size_t line = out.rfind('[', at);
  return line == std::string::npos ? -1 : atof(out.c_str() + line + 1);
}

// --passes N shows N passes; with 仅候选暂停 the wait after the last follows
// the pauses the plug-in makes (three candidates), not one per account
// (5,000 accounts: 500 s).
TEST(Demo, EndsSoonAfterItsLastPassWhateverThePausesAre) {
  test::TempFolder folder;
  folder.CopyDll();
  std::string list = "{";
  for (int i = 1; i <= 5000; ++i) {
    const bool candidate = i == 10 || i == 2500 || i == 4999;
    list += (i > 1 ? ",\"" : "\"") + std::to_string(10000 + i) + U8(u8"\":{\"附加信息\":\"") +
            (candidate ? U8(u8"正在执行缓存登录") : U8(u8"在线")) + "\"}";
  }
  test::WriteFileBytes(folder.File("accounts.json"), list + "}");
  const test::HostsimRun run = RunHostsim(folder, "--demo --accounts \"" + folder.File("accounts.json") +
                                                     "\" --start-delay 0 --interval 1 --passes 2 --pause-offered-only");
  ASSERT_EQ(run.exit_code, 0u) << run.output.substr(run.output.size() - std::min<size_t>(run.output.size(), 3000));
  const std::string& out = run.output;
  EXPECT_NE(out.find("Summary: 2 passes"), std::string::npos) << out.substr(out.size() - 2000);
  const double second = SecondsAt(out, "pass 2: "), disabled = SecondsAt(out, U8(u8"host: _禁用 returned"));
  printf("  pass 2 at %.2f s, _禁用 returned at %.2f s\n", second, disabled);
  ASSERT_GE(second, 0);
  EXPECT_LT(disabled - second, 10.0);  // the old wait was 500 s

  // One pass asked for is one pass shown, even with passes a second apart.
  const test::HostsimRun one = RunHostsim(folder, "--demo --start-delay 0 --interval 0 --passes 1 --max-attempts 1");
  EXPECT_EQ(one.exit_code, 0u) << one.output;
  EXPECT_NE(one.output.find("Summary: 1 pass,"), std::string::npos) << one.output;
  EXPECT_EQ(one.output.find("pass 2:"), std::string::npos) << one.output;
  EXPECT_EQ(one.output.find("in pass 2"), std::string::npos) << one.output;
}

}  // namespace
