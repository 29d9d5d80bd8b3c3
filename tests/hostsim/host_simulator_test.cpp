// The simulated host the other tests and the demo rely on: its reply rules,
// and hostsim.exe running scenarios against Nerevo.dll.
#include <gtest/gtest.h>

#include <string>

#include "bridge/host_fixture.h"
#include "hostsim_runs.h"
#include "test_support.h"

namespace {

using hostsim::ScriptedReply;

class SimulatedHostTest : public test::HostBridge {};

TEST_F(SimulatedHostTest, AnswersByTheLongestMatchingPacketPrefix) {
  ByteBuffer account_999 = HexTextToBytes("00 00 00 00 00 00 03 E7");
  host_.SetDefaultReply(ScriptedReply::Text("00"));
  host_.SetReply("账号_可否二次登录", ScriptedReply::Text("02"));
  host_.SetReplyWhen("账号_可否二次登录", account_999, ScriptedReply::Text("01"));
  host_.SetReplyWhen("账号_可否二次登录", HexTextToBytes("00 00 00 00"), ScriptedReply::Null());
  EXPECT_TRUE(api_.CanLoginAgain(999));
  EXPECT_FALSE(api_.CanLoginAgain(998));           // the 4-byte prefix: null
  EXPECT_FALSE(api_.CanLoginAgain(-1));            // the function's reply, 02
  EXPECT_FALSE(api_.BringOnline(999));             // the default, 00
  const std::vector<hostsim::HostCall> calls = TakeCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].reply.text, "01");
  EXPECT_TRUE(calls[1].reply.null);
  EXPECT_EQ(calls[2].reply.text, "02");
  EXPECT_EQ(calls[3].reply.text, "00");
}

// ---- hostsim.exe -----------------------------------------------------------------

// Runs hostsim.exe on a copy of Nerevo.dll with the scenario file's text (UTF-8).
test::HostsimRun RunHostsimFile(const test::TempFolder& folder, const std::string& utf8_scenario) {
  return test::RunScenarioFile(folder, folder.CopyDll(), utf8_scenario);
}

// The same with the scenario given in GBK, as the tests write it.
test::HostsimRun RunHostsim(const test::TempFolder& folder, const std::string& scenario) {
  return RunHostsimFile(folder, test::Utf8(scenario));
}

using test::Occurrences;
using test::Utf8;

TEST(Hostsim, RunsTheHandshakeWithAnyTable) {
  test::TempFolder folder;
  const test::HostsimRun run = RunHostsim(folder,
                             "table-text zz\n"
                             "init\n"
                             "table-real\n"
                             "withdraw *\n"
                             "offer 账号_上线 stdcall\n"
                             "table\n"
                             "init\n"
                             "expect-calls * 0\n"
                             "unload\n"
                             "free\n");
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_EQ(Occurrences(run.output, "asks for the function table"), 2) << run.output;
  EXPECT_EQ(Occurrences(run.output, Utf8("签名 = ") + test::kSignature), 2) << run.output;
  EXPECT_EQ(Occurrences(run.output, Utf8("\\data\\plugin\\Nerevo")), 2) << run.output;
  EXPECT_NE(run.output.find(Utf8("stdcall 0x")), std::string::npos) << run.output;
}

TEST(Hostsim, FailsAScenarioWhoseExpectationOrStepIsWrong) {
  struct Case {
    const char* scenario;
    const char* line;  // the failing step's ":<line>: <step>"
  };
  const Case cases[] = {
      {"init\nexpect-calls 账号_上线 1\n", ":2: expect-calls"},
      {"init\nno-such-step\n", ":2: no-such-step"},
      {"reply-when x 00\n", ":1: reply-when"},
      {"init\nexpect-calls 账号_上线\n", ":2: expect-calls"},  // no number: not "0 expected"
      {"wait soon\n", ":1: wait"},
      {"init\nunload\nfree\ninit\n", ":4: init"},  // the plug-in is gone: a failed step, not a crash
      {"free\npush 群聊事件 00\n", ":2: push"},
  };
  for (const Case& c : cases) {
    test::TempFolder folder;
    const test::HostsimRun run = RunHostsim(folder, c.scenario);
    EXPECT_EQ(run.exit_code, 1u) << c.scenario << run.output;
    EXPECT_NE(run.output.find("hostsim: " + folder.File("scenario.txt") + Utf8(c.line)), std::string::npos)
        << run.output;
  }
}

TEST(Hostsim, ReadsAScenarioFileThatBeginsWithAByteOrderMark) {
  test::TempFolder folder;
  const test::HostsimRun run = RunHostsimFile(folder, "\xEF\xBB\xBF" + Utf8("init\nexpect-calls * 0\nunload\nfree\n"));
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_EQ(Occurrences(run.output, Utf8("签名 = ") + test::kSignature), 1) << run.output;
}

TEST(Hostsim, PrintsLongLinesWhole) {
  std::string name;
  for (int i = 0; i < 3000; ++i) name += "名";
  test::TempFolder folder;
  const test::HostsimRun run = RunHostsim(folder, "offer " + name + " bogus\n");
  EXPECT_EQ(run.exit_code, 1u) << run.output;
  EXPECT_NE(run.output.find(Utf8(name) + " bogus: unknown option bogus"), std::string::npos);
}

// A reply that is not hex is shown cut to a line's width, in whole characters.
TEST(Hostsim, CutsALongTextReplyBetweenCharacters) {
  std::string reply;
  for (int i = 0; i < 100; ++i) reply += "中";
  test::TempFolder folder;
  test::WriteFileBytes(folder.File("配置.ini"), test::SettingsWithoutDelays(60));  // the worker asks at once
  const test::HostsimRun run = RunHostsim(folder, "reply 取框架QQ " + reply +
                                                "\ninit\nenable\nwait 600\ndisable\nexpect-calls 取框架QQ 1\n"
                                                "unload\nfree\n");
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_NE(run.output.find("-> " + Utf8(reply.substr(0, 58 * 2)) + "...\n"), std::string::npos) << run.output;
}

// A bare or relative plug-in path is the file in the current folder, not the
// Nerevo.dll beside hostsim.exe that the system's search would find first:
// the plug-in logs the start delay of its own folder's settings file, and the
// simulator prints the full path it loaded.
TEST(Hostsim, LoadsTheDllOfTheCurrentFolderItIsGiven) {
  test::TempFolder folder;
  folder.CopyDll();
  test::WriteFileBytes(folder.File("配置.ini"), "[延迟配置]\r\n启动延迟=7\r\n");
  test::WriteFileBytes(folder.File("scenario.txt"),
                       Utf8("init\nenable\nexpect-call 输出日志 text=\"7秒后启动自动检测\"\ndisable\nunload\nfree\n"));
  for (const char* dll : {"Nerevo.dll", "./Nerevo.dll", ".\\Nerevo.dll"}) {
    const test::HostsimRun run =
        test::RunHostsim(std::string(dll) + " --scenario scenario.txt", folder.File("out.txt"), folder.path());
    EXPECT_EQ(run.exit_code, 0u) << dll << ": " << run.output;
    EXPECT_NE(run.output.find("loaded " + Utf8(folder.File("Nerevo.dll")) + "\n"), std::string::npos)
        << dll << ": " << run.output;
  }
}

}  // namespace
