// The demo as a user runs it: hostsim.exe with --demo, a copy of Nerevo.dll,
// the user's own account list and answers; its printed account of events.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "test_support.h"

namespace {

struct HostsimRun {
  DWORD exit_code = 0xFFFFFFFF;
  std::string output;  // UTF-8, as hostsim writes to a file
};

HostsimRun RunHostsim(const test::TempFolder& folder, const std::string& arguments) {
  const std::string out_path = folder.File("out.txt");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION process{};
  std::ostringstream line;
  line << '"' << test::HostsimPath() << "\" \"" << folder.File("Nerevo.dll") << "\" " << arguments;
  std::string command = line.str();
  HostsimRun run;
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    WaitForSingleObject(process.hProcess, 60000);
    GetExitCodeProcess(process.hProcess, &run.exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(out);
  std::ifstream in(out_path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  run.output = text.str();
  return run;
}

TEST(Demo, ShowsTheWorkerAtWorkOnTheUsersOwnList) {
  test::TempFolder folder;
  folder.CopyDll();
  // UTF-8, as a user writes the file.
  std::ofstream(folder.File("accounts.json"), std::ios::binary)
      << "{\"20001\":{\"\xE9\x99\x84\xE5\x8A\xA0\xE4\xBF\xA1\xE6\x81\xAF\":"
         "\"\xE6\xAD\xA3\xE5\x9C\xA8\xE6\x89\xA7\xE8\xA1\x8C\xE7\xBC\x93\xE5\xAD\x98\xE7\x99\xBB\xE5\xBD\x95\"},"
         "\"20002\":{\"\xE9\x99\x84\xE5\x8A\xA0\xE4\xBF\xA1\xE6\x81\xAF\":"
         "\"\xE6\xAD\xA3\xE5\x9C\xA8\xE6\x89\xA7\xE8\xA1\x8C\xE7\xBC\x93\xE5\xAD\x98\xE7\x99\xBB\xE5\xBD\x95\"},"
         "\"20003\":{}}";
  const HostsimRun run = RunHostsim(folder, "--demo --accounts \"" + folder.File("accounts.json") +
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
    const HostsimRun run = RunHostsim(folder, options);
    EXPECT_EQ(run.exit_code, 2u) << options << ": " << run.output;
  }
}

}  // namespace
