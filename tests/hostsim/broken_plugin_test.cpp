// hostsim.exe against a plug-in that breaks (hostsim_broken.dll): a fault in
// any step and on any thread is reported as the step with the fault and its
// place, then the summary, and exit code 4; a step that does not end fails by
// name when its limit is up; an exception the shell's barrier stops fails the
// scenario unless an expect-barrier step takes its line. Also the refusal of
// a file that is no 32-bit Windows DLL.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "hostsim/plugin_host.h"
#include "hostsim/step_guard.h"
#include "hostsim/user_files.h"
#include "hostsim_runs.h"
#include "test_support.h"

namespace {

using test::Utf8;

std::string BrokenDllPath() { return test::ProgramFolder() + "\\hostsim_broken.dll"; }

// The plug-in meets `setting` ("<place> <fault>", see broken_plugin.cpp) in
// the run started while this lives.
class BrokenAt {
 public:
  explicit BrokenAt(const char* setting) { SetEnvironmentVariableA("HOSTSIM_BROKEN", setting); }
  ~BrokenAt() { SetEnvironmentVariableA("HOSTSIM_BROKEN", nullptr); }
  BrokenAt(const BrokenAt&) = delete;
  BrokenAt& operator=(const BrokenAt&) = delete;
};

bool Has(const std::string& output, const std::string& gbk) { return output.find(Utf8(gbk)) != std::string::npos; }

TEST(BrokenPlugin, AFaultInAnyStepIsReportedAsThatStepWithItsPlaceAndTheSummary) {
  test::TempFolder folder;
  const std::string file = folder.File("scenario.txt");
  const std::string full = "init\nenable\nwait 1000\nmenu\ndisable\nunload\nfree\n";
  struct Case {
    const char* setting;  // "" for none
    const char* scenario;
    std::string report;   // the line the report begins with, after "hostsim: "
    std::string summary;  // the summary line, after "hostsim: CRASHED "
  };
  const Case cases[] = {
      {"", "init\npush-group-message account=1 group=2 text=null\n",
       file + ":2: push-group-message account=1 group=2 text=null: the plug-in crashed in _推送群聊消息: access "
              "violation writing address 0x00000000 at hostsim_broken.dll+0x",
       "at " + file + ":2 (push-group-message): 1 of 2 steps passed, 0 expectations met, 0 host calls\n"},
      {"", "init\npush-group-message account=1 group=2 text=overflow\n",
       file + ":2: push-group-message account=1 group=2 text=overflow: the plug-in crashed in _推送群聊消息: stack "
              "overflow at hostsim_broken.dll+0x",
       "at " + file + ":2 (push-group-message): 1 of 2 steps passed, 0 expectations met, 0 host calls\n"},
      {"", "init\npush-group-message account=1 group=2 text=illegal\n",
       file + ":2: push-group-message account=1 group=2 text=illegal: the plug-in crashed in _推送群聊消息: illegal "
              "instruction at hostsim_broken.dll+0x",
       "at " + file + ":2 (push-group-message): 1 of 2 steps passed, 0 expectations met, 0 host calls\n"},
      {"load null", full.c_str(),
       "while loading " + BrokenDllPath() +
           " (before the first step): the plug-in crashed in DllMain (LoadLibrary): access violation writing",
       "before the first step: 0 of 7 steps passed, 0 expectations met, 0 host calls\n"},
      {"init illegal", full.c_str(), file + ":1: init: the plug-in crashed in Init_Vora: illegal instruction at",
       "at " + file + ":1 (init): 0 of 7 steps passed, 0 expectations met, 0 host calls\n"},
      {"enable overflow", full.c_str(), file + ":2: enable: the plug-in crashed in _启用: stack overflow at",
       "at " + file + ":2 (enable): 1 of 7 steps passed, 0 expectations met, 1 host call\n"},
      {"worker null", full.c_str(),
       file + ":3: wait 1000: the plug-in crashed on another thread (id ",
       "at " + file + ":3 (wait): 2 of 7 steps passed, 0 expectations met, 1 host call\n"},
      {"menu null", full.c_str(), file + ":4: menu: the plug-in crashed in _菜单: access violation writing",
       "at " + file + ":4 (menu): 3 of 7 steps passed, 0 expectations met, 1 host call\n"},
      {"disable illegal", full.c_str(), file + ":5: disable: the plug-in crashed in _禁用: illegal instruction at",
       "at " + file + ":5 (disable): 4 of 7 steps passed, 0 expectations met, 1 host call\n"},
      {"unload null", full.c_str(), file + ":6: unload: the plug-in crashed in _卸载: access violation writing",
       "at " + file + ":6 (unload): 5 of 7 steps passed, 0 expectations met, 1 host call\n"},
      {"free null", full.c_str(), file + ":7: free: the plug-in crashed in DllMain (FreeLibrary): access violation",
       "at " + file + ":7 (free): 6 of 7 steps passed, 0 expectations met, 1 host call\n"},
      // The scenario ends with the plug-in loaded: its _卸载 is a step too.
      {"unload illegal", "init\n",
       "at the end of " + file + " (_卸载, then unloading the plug-in): the plug-in crashed in _卸载: illegal instruction",
       "at the end of " + file + ": 1 of 1 steps passed, 0 expectations met, 0 host calls\n"},
  };
  for (const Case& c : cases) {
    const BrokenAt broken(c.setting);
    const test::HostsimRun run = test::RunScenario(folder, BrokenDllPath(), c.scenario);
    EXPECT_EQ(run.exit_code, 4u) << c.setting << ": " << run.output;
    // The report and the summary are the last two lines.
    const std::string summary = Utf8("hostsim: CRASHED " + c.summary);
    ASSERT_GE(run.output.size(), summary.size()) << c.setting << ": " << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - summary.size()), summary) << c.setting << ": " << run.output;
    const std::string lines = "\n" + run.output;
    const size_t report = lines.rfind("\nhostsim: ", lines.size() - summary.size() - 2);
    ASSERT_NE(report, std::string::npos) << run.output;
    EXPECT_EQ(lines.compare(report + 10, Utf8(c.report).size(), Utf8(c.report)), 0) << c.setting << ": " << run.output;
    EXPECT_EQ(run.output.find("wine: "), std::string::npos) << run.output;  // no report but the simulator's
  }
}

TEST(BrokenPlugin, AStepThatDoesNotEndFailsByNameWhenItsLimitIsUp) {
  test::TempFolder folder;
  const std::string file = folder.File("scenario.txt");
  // The default limit: 5 s.
  const test::Stopwatch run;
  const test::HostsimRun hang =
      test::RunScenario(folder, BrokenDllPath(), "init\npush-group-message account=1 group=2 text=hang\ninit\n");
  const DWORD took = run.Ms();
  EXPECT_EQ(hang.exit_code, 1u) << hang.output;
  EXPECT_TRUE(Has(hang.output, "hostsim: " + file +
                                   ":2: push-group-message account=1 group=2 text=hang: did not end within 5000 ms "
                                   "(the step timeout): the plug-in's _推送群聊消息 has not returned (step-timeout "
                                   "sets the limit)\nhostsim: FAILED at " +
                                   file + ":2 (push-group-message): 1 of 3 steps passed, 0 expectations met, 0 host "
                                          "calls\n"))
      << hang.output;
  EXPECT_GE(took, 5000u);

  // A limit of its own; a wait and an expectation's wait are the step's own
  // time, beyond which the limit counts.
  const BrokenAt broken("enable hang");
  const test::HostsimRun set = test::RunScenario(
      folder, BrokenDllPath(),
      "step-timeout 200\ninit\nwait 400\nexpect-within 400\nexpect-call 发送消息_群聊\nenable\n");
  EXPECT_EQ(set.exit_code, 1u) << set.output;
  EXPECT_TRUE(Has(set.output, "hostsim: " + file + ":5: expect-call 发送消息_群聊: no such call since the start"))
      << set.output;

  const test::HostsimRun enable =
      test::RunScenario(folder, BrokenDllPath(), "step-timeout 200\ninit\nwait 400\nenable\ndisable\n");
  EXPECT_EQ(enable.exit_code, 1u) << enable.output;
  EXPECT_TRUE(Has(enable.output, "hostsim: " + file +
                                     ":4: enable: did not end within 200 ms (the step timeout): the plug-in's _启用 "
                                     "has not returned (step-timeout sets the limit)\nhostsim: FAILED at " +
                                     file + ":4 (enable): 3 of 5 steps passed, 0 expectations met, 1 host call\n"))
      << enable.output;

  // No limit: step-timeout 0. The stuck step then only ends with the run
  // (the test's own minute), so it is not run here; the step is checked.
  const test::HostsimRun none = test::RunScenario(folder, BrokenDllPath(), "step-timeout 0\nstep-timeout 10x\n");
  EXPECT_TRUE(Has(none.output, "hostsim: " + file + ":2: step-timeout 10x: expected a number of milliseconds (0: no "
                                                    "limit)\n"))
      << none.output;
}

TEST(BrokenPlugin, AnExceptionTheBarrierStoppedFailsTheScenarioUnlessExpected) {
  test::TempFolder folder;
  const std::string file = folder.File("scenario.txt");
  const std::string line = "call #1 输出日志 text=\"Broken：_推送群聊消息未完成（boom）\"";
  struct Case {
    const char* setting;
    std::string scenario;
    DWORD exit_code;
    std::string expected;  // in the output
  };
  const Case cases[] = {
      // Not expected: the scenario fails at the step the line came in.
      {"", "init\npush-group-message account=1 group=2 text=throw\npush-group-message account=1 group=2 text=ping\n", 1,
       "hostsim: " + file + ":2: push-group-message account=1 group=2 text=throw: the plug-in's barrier stopped an "
       "exception in _推送群聊消息 (boom): " + line + "; an expect-barrier _推送群聊消息 after the step accepts it\n"
       "hostsim: FAILED at " + file + ":2 (push-group-message): 1 of 3 steps passed, 0 expectations met, 1 host call\n"},
      // Expected, by entry and reason: the run goes on.
      {"", "init\npush-group-message account=1 group=2 text=throw\nexpect-barrier _推送群聊消息 reason=boom\n"
           "push-group-message account=1 group=2 text=ping\nexpect-call 发送消息_群聊 text=pong\n", 0,
       "host: barrier line of _推送群聊消息 reason=boom: call #1, as expected\n"},
      // From the plug-in's own thread, during a wait; * takes any entry.
      {"worker throw", "init\nenable\nwait 300\nexpect-barrier * reason~=oo\ndisable\n", 0,
       "hostsim: passed: 5 steps, 1 expectation met, 2 host calls\n"},
      {"worker throw", "init\nenable\nwait 300\ndisable\n", 1,
       "hostsim: " + file + ":3: wait 300: the plug-in's barrier stopped an exception in 工作线程 (boom)"},
      // At the end of the scenario: an exception in the last _卸载.
      {"disable throw", "init\nenable\n", 1,
       "hostsim: at the end of " + file + " (_卸载, then unloading the plug-in): the plug-in's barrier stopped an "
       "exception in _卸载 (boom): call #2 输出日志 text=\"Broken：_卸载未完成（boom）\"; the end has no step after "
       "it: end with unload, then expect-barrier _卸载\nhostsim: FAILED at the end of " + file + ": 2 of 2 steps passed, 0 expectations met, 2 "
       "host calls\n"},
      // An expectation that no line meets names what it saw.
      {"", "init\npush-group-message account=1 group=2 text=throw\nexpect-within 0\n"
           "expect-barrier _推送群聊消息 reason=bang\n", 1,
       "hostsim: " + file + ":4: expect-barrier _推送群聊消息 reason=bang: no barrier line of _推送群聊消息 "
       "reason=bang (waited 0 ms)\n           seen " + line + "\n"},
      // Lines that look alike but are the plug-in's own.
      {"", "init\npush-group-message account=1 group=2 text=lookalike\nwait 1\n", 0,
       "hostsim: passed: 3 steps, 0 expectations met, 2 host calls\n"},
      // A worker ended by force at a disable fails the scenario as a barrier
      // line does, unless expect-worker-killed takes the shell's line.
      {"worker hang", "init\nenable\nwait 100\ndisable\n", 1,
       "hostsim: " + file + ":4: disable: the plug-in's worker had not left 2 s after its stop and was ended by "
       "force: call #2 输出日志 text=\"Broken：工作线程2秒内未退出，已强制结束\"; an expect-worker-killed after the "
       "step accepts it\nhostsim: FAILED at " + file + ":4 (disable): 3 of 4 steps passed, 0 expectations met, 2 "
       "host calls\n"},
      {"worker hang", "init\nenable\nwait 100\ndisable\nexpect-worker-killed\n", 0,
       "host: the worker was ended by force: call #2, as expected\n"},
      {"", "init\nenable\ndisable\nexpect-within 0\nexpect-worker-killed\n", 1,
       "hostsim: " + file + ":5: expect-worker-killed: the worker was not ended by force (no line "
       "\"工作线程2秒内未退出，已强制结束\" in 0 ms)\n"},
      // Written wrong.
      {"", "expect-barrier _推送群消息\nexpect-barrier _禁用 text=x\n", 1,
       "hostsim: " + file + ":1: expect-barrier _推送群消息: no entry _推送群消息 (did you mean _推送群聊消息?)"},
  };
  for (const Case& c : cases) {
    const BrokenAt broken(c.setting);
    const test::HostsimRun run = test::RunScenario(folder, BrokenDllPath(), c.scenario);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.scenario << run.output;
    EXPECT_TRUE(Has(run.output, c.expected)) << c.scenario << run.output;
  }
}

// A fault in the plug-in's own code is named with its source file and line
// when the DLL's debug information is at hand (the kit's plug-in builds keep
// it in <name>.dll.debug beside the DLL, as hostsim_broken.dll is built);
// without it, with the command that names the line from a build that has it.
TEST(BrokenPlugin, AFaultIsNamedWithItsSourceLineWhereTheDebugInformationIs) {
  test::TempFolder folder;
  const std::string scenario = "init\npush-group-message account=1 group=2 text=null\n";
  // The write through a null pointer: broken/broken_plugin.cpp, line 46.
  const test::HostsimRun with = test::RunScenario(folder, BrokenDllPath(), scenario);
  EXPECT_EQ(with.exit_code, 4u) << with.output;
  EXPECT_NE(with.output.find("at hostsim_broken.dll+0x"), std::string::npos) << with.output;
  EXPECT_NE(with.output.find("tests/hostsim/broken/broken_plugin.cpp:46\n"), std::string::npos) << with.output;

  // The DLL alone, its debug file left behind, named from the folder the
  // simulator runs in: the command names it so too (the full path under Wine
  // is a Windows one, which the Linux addr2line cannot open).
  const std::string alone = folder.File("hostsim_broken.dll");
  ASSERT_TRUE(CopyFileA(BrokenDllPath().c_str(), alone.c_str(), FALSE));
  test::WriteFileBytes(folder.File("scenario.txt"), test::Utf8(scenario));
  const test::HostsimRun without =
      test::RunHostsim(".\\hostsim_broken.dll --scenario scenario.txt", folder.File("out.txt"), folder.path());
  EXPECT_EQ(without.exit_code, 4u) << without.output;
  EXPECT_EQ(without.output.find("broken_plugin.cpp"), std::string::npos) << without.output;
  EXPECT_NE(without.output.find("(the DLL carries no debug information; built with it, "
                                "i686-w64-mingw32-addr2line -f -C -e .\\hostsim_broken.dll 0x"),
            std::string::npos)
      << without.output;
}

TEST(BrokenPlugin, AFaultIsNamedWithItsModuleAndOffset) {
  struct Case {
    unsigned long code, access, address;
    bool has_access;
    const char* name;
  };
  const Case cases[] = {
      {0xC0000005, 1, 0, true, "access violation writing address 0x00000000"},
      {0xC0000005, 0, 0x10, true, "access violation reading address 0x00000010"},
      {0xC0000005, 8, 0x401000, true, "access violation executing address 0x00401000"},
      {0xC0000005, 0, 0, false, "access violation"},
      {0xC00000FD, 0, 0, false, "stack overflow"},
      {0xC000001D, 0, 0, false, "illegal instruction"},
      {0xC0000094, 0, 0, false, "integer division by zero"},
      {0x12345678, 0, 0, false, "exception 0x12345678"},
  };
  for (const Case& c : cases) EXPECT_EQ(hostsim::FaultName(c.code, c.access, c.address, c.has_access), c.name);

  EXPECT_EQ(hostsim::PlaceOf(nullptr), "0x00000000, in no module");
  // A module by the name its export table gives, and the offset from where it
  // was loaded.
  const HMODULE probe = LoadLibraryA(test::ProbeDllPath().c_str());
  ASSERT_NE(probe, nullptr);
  const auto entry = reinterpret_cast<const char*>(GetProcAddress(probe, "Init_Vora"));
  char offset[16];
  snprintf(offset, sizeof offset, "%lX", static_cast<unsigned long>(entry - reinterpret_cast<const char*>(probe)));
  EXPECT_EQ(hostsim::PlaceOf(entry), std::string("hostsim_probe.dll+0x") + offset);
  FreeLibrary(probe);
}

TEST(BrokenPlugin, AFileThatIsNoThirtyTwoBitDllIsRefusedAsSuch) {
  // Headers as the loader reads them: MZ, the offset of PE at 0x3C, then the
  // PE signature, the file header and the optional header's magic.
  const auto image = [](uint16_t machine, uint16_t characteristics, uint16_t magic) {
    std::string head(0x200, '\0');
    head[0] = 'M';
    head[1] = 'Z';
    const uint32_t pe = 0x80;
    memcpy(&head[0x3C], &pe, 4);
    memcpy(&head[pe], "PE\0\0", 4);
    memcpy(&head[pe + 4], &machine, 2);
    memcpy(&head[pe + 4 + 18], &characteristics, 2);
    memcpy(&head[pe + 24], &magic, 2);
    return head;
  };
  struct Case {
    std::string head;
    std::string problem;  // "" for none
  };
  const Case cases[] = {
      {image(0x14C, 0x2102, 0x10B), ""},
      {"", "not a 32-bit Windows DLL (not a Windows program file at all)"},
      {"hello, world", "not a 32-bit Windows DLL (not a Windows program file at all)"},
      {std::string("MZ", 2) + std::string(0x40, '\0'), "not a 32-bit Windows DLL (an MS-DOS program, or a damaged file)"},
      {image(0x8664, 0x2022, 0x20B), "not a 32-bit Windows DLL (a 64-bit x86-64 file; the host loads 32-bit plug-ins only)"},
      {image(0x14C, 0x0102, 0x10B), "not a 32-bit Windows DLL (a program, .exe, not a library)"},
  };
  for (const Case& c : cases) {
    const std::string problem = hostsim::PluginFileProblem(c.head);
    EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem);
    EXPECT_EQ(problem.empty(), c.problem.empty()) << problem;
  }
  // On the command line: the simulator's own program and a text file.
  test::TempFolder folder;
  const std::string text = folder.File("notes.dll");
  test::WriteFileBytes(text, "not a library\n");
  for (const std::string& path : {test::HostsimPath(), text}) {
    const test::HostsimRun run = test::RunHostsim("\"" + path + "\"", folder.File("out.txt"));
    EXPECT_EQ(run.exit_code, 2u) << run.output;
    EXPECT_EQ(run.output.rfind("hostsim: cannot load the plug-in " + path + ": not a 32-bit Windows DLL (", 0), 0u)
        << run.output;
    EXPECT_NE(run.output.find("build the plug-in with the kit's toolchain file"), std::string::npos) << run.output;
  }
  // The system's texts come with their inserts filled.
  for (const unsigned long code : {193ul /* ERROR_BAD_EXE_FORMAT */, 182ul /* ERROR_INVALID_ORDINAL */, 1157ul /* ERROR_DLL_NOT_FOUND */}) {
    const std::string reason = hostsim::ErrorText(code, "x.dll");
    EXPECT_EQ(reason.find('%'), std::string::npos) << code << ": " << reason;
  }
  EXPECT_EQ(hostsim::ErrorText(ERROR_BAD_EXE_FORMAT), "not a 32-bit Windows DLL");
}

}  // namespace
