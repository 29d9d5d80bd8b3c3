// The simulated host the other tests and the demo rely on: its reply rules,
// and hostsim.exe running scenarios against Nerevo.dll.
#include <gtest/gtest.h>

#include <string>

#include "host_fixture.h"
#include "test_support.h"

namespace {

using hostsim::ScriptedReply;

// GoogleTest builds a new fixture for each test, so every test starts with its own host_ and a
// fresh connection, and scripted replies never carry over from one test to the next.
class SimulatedHostTest : public test::HostBridge {};

// Four sources of a reply compete here: an 8-byte prefix, a 4-byte prefix, the function's own
// reply and the default. The account travels as eight big-endian bytes, so 999 matches both
// prefixes, 998 (ending 03 E6) only the shorter one, and -1 (eight FF bytes) neither.
TEST_F(SimulatedHostTest, AnswersByTheLongestMatchingPacketPrefix) {
  ByteBuffer account_999 = HexTextToBytes("00 00 00 00 00 00 03 E7");
  host_.SetDefaultReply(ScriptedReply::Text("00"));
  host_.SetReply("账号_可否二次登录", ScriptedReply::Text("02"));
  host_.SetReplyWhen("账号_可否二次登录", account_999, ScriptedReply::Text("01"));
  // Set after the longer prefix on purpose: 999 must still get 01, so length decides and not the
  // order of registration.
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

std::string Utf8(const std::string& gbk) {
  // One UTF-16 unit per GBK byte is an upper bound, since a character of one or two bytes gives
  // one unit; the resize then cuts the text to the count really written.
  std::wstring wide(gbk.size(), L'\0');
  wide.resize(MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(),
                                  static_cast<int>(wide.size())));
  // Three UTF-8 bytes per UTF-16 unit are enough for the worst case, so the conversion cannot run
  // out of room.
  std::string out(wide.size() * 3, '\0');
  out.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(),
                                 static_cast<int>(out.size()), nullptr, nullptr));
  return out;
}

// Runs hostsim.exe on a copy of the DLL with the scenario file's text (UTF-8).
test::HostsimRun RunHostsimFile(const test::TempFolder& folder, const std::string& utf8_scenario) {
  const std::string dll = folder.CopyDll();
  test::WriteFileBytes(folder.File("scenario.txt"), utf8_scenario);
  return test::RunHostsim("\"" + dll + "\" --scenario \"" + folder.File("scenario.txt") + "\"",
                          folder.File("out.txt"));
}

// The same with the scenario given in GBK, as the tests write it.
test::HostsimRun RunHostsim(const test::TempFolder& folder, const std::string& scenario) {
  return RunHostsimFile(folder, Utf8(scenario));
}

// The search resumes one byte after each hit, so overlapping matches count too. An empty part
// would match at every position.
int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The first init meets a table text that is not hex, the second a table holding a single function.
// Both must complete the handshake, which is why each trace of it is expected twice.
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

// Every scenario runs in a folder and process of its own, so one failing cannot affect the next.
// Exit code 1 together with the "hostsim: line" message tells a reported step failure from a
// crash.
TEST(Hostsim, FailsAScenarioWhoseExpectationOrStepIsWrong) {
  const char* const scenarios[] = {
      "init\nexpect-calls 账号_上线 1\n", "init\nno-such-step\n", "reply-when x 00\n",
      "init\nexpect-calls 账号_上线\n",  // no number: not "0 expected"
      "wait soon\n",
      "init\nunload\nfree\ninit\n",  // the plug-in is gone: a failed step, not a crash
      "free\npush 群聊事件 00\n",
  };
  for (const char* scenario : scenarios) {
    test::TempFolder folder;
    const test::HostsimRun run = RunHostsim(folder, scenario);
    EXPECT_EQ(run.exit_code, 1u) << scenario << run.output;
    EXPECT_NE(run.output.find("hostsim: line"), std::string::npos) << run.output;
  }
}

TEST(Hostsim, ReadsAScenarioFileThatBeginsWithAByteOrderMark) {
  test::TempFolder folder;
  // The mark is put in front after the conversion, because Utf8() would read its three bytes as
  // GBK. Were it taken as part of the first word, init would not be recognised.
  const test::HostsimRun run = RunHostsimFile(folder, "\xEF\xBB\xBF" + Utf8("init\nexpect-calls * 0\nunload\nfree\n"));
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_EQ(Occurrences(run.output, Utf8("签名 = ") + test::kSignature), 1) << run.output;
}

// The name is 6000 bytes in GBK and 9000 in UTF-8, and the unknown option makes the step fail with
// a message that repeats it. The newline in the expected text shows that the end of the line
// survives as well.
TEST(Hostsim, PrintsLongLinesWhole) {
  std::string name;
  for (int i = 0; i < 3000; ++i) name += "名";
  test::TempFolder folder;
  const test::HostsimRun run = RunHostsim(folder, "offer " + name + " bogus\n");
  EXPECT_EQ(run.exit_code, 1u) << run.output;
  EXPECT_NE(run.output.find(Utf8(name) + " bogus: unknown option bogus\n"), std::string::npos);
}

// A reply that is not hex is shown cut to a line's width, in whole characters.
TEST(Hostsim, CutsALongTextReplyBetweenCharacters) {
  std::string reply;
  for (int i = 0; i < 100; ++i) reply += "中";
  test::TempFolder folder;
  test::WriteFileBytes(folder.File("配置.ini"), "[延迟配置]\r\n启动延迟=0\r\n每次延迟=60\r\n");  // the worker asks at once
  const test::HostsimRun run = RunHostsim(folder, "reply 取框架QQ " + reply +
                                                "\ninit\nenable\nwait 600\ndisable\nexpect-calls 取框架QQ 1\n"
                                                "unload\nfree\n");
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  // The cut is made on the GBK text, 58 characters of two bytes, and converted afterwards. A cut
  // inside a character would give different UTF-8 before the dots.
  EXPECT_NE(run.output.find("-> " + Utf8(reply.substr(0, 58 * 2)) + "...\n"), std::string::npos) << run.output;
}

}  // namespace
