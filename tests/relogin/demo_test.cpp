// The demo as a user runs it: hostsim.exe with --demo, a copy of Nerevo.dll,
// the user's own account list and answers; its printed account of events.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

test::HostsimRun RunHostsim(const test::TempFolder& folder, const std::string& arguments) {
  const std::string dll = folder.File("Nerevo.dll");  // a named string: GCC 12 warns falsely on a temporary
  return test::RunHostsim("\"" + dll + "\" " + arguments, folder.File("out.txt"));
}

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
  GetPrivateProfileStringA("延迟配置", "每次延迟", "", value, sizeof value, folder.File("配置.ini").c_str());
  EXPECT_STREQ(value, "1");
}

TEST(Demo, RefusesBadOptions) {
  test::TempFolder folder;
  folder.CopyDll();
  for (const char* options : {"--demo --passes 0", "--demo --interval x", "--demo --allow 1,a", "--demo --colour red",
                              "--demo --accounts", "--demo --accounts missing.json"}) {
    const test::HostsimRun run = RunHostsim(folder, options);
    EXPECT_EQ(run.exit_code, 2u) << options << ": " << run.output;
  }
}

}  // namespace
