// hostsim.exe as a test host for a plug-in other than Nerevo.dll (the probe,
// which logs every record it decodes): pushes described by their fields,
// decoded calls and the expectations over them, readable list replies, the
// exit code and the summary, and the messages a user gets for what they
// wrote wrong.
#include <gtest/gtest.h>

#include <string>

#include "hostsim_runs.h"

namespace {

using test::Occurrences;
using test::Utf8;

// Most tests here write a scenario into a temporary folder, run hostsim.exe on it and check the
// exit code and the printed text. The code is 0 when the steps pass, 1 when a step fails or is
// written wrong, and 2 when the command line or an input file cannot be used. The probe's own log
// lines are host calls as well, so the call numbers and totals expected below count them beside
// the messages it sends.
test::HostsimRun RunProbe(const test::TempFolder& folder, const std::string& scenario,
                          const std::string& options = "") {
  return test::RunScenario(folder, test::ProbeDllPath(), scenario, options);
}

// Each push is followed by an expectation on the probe's log line, which holds the whole record,
// so a field that lands in the wrong place fails the step. Fields left out of a push arrive as
// zero or an empty text.
TEST(ScenarioRun, EachPushKindReachesThePluginsDecoder) {
  test::TempFolder folder;
  // The triple backslash and quote in the C++ literal reach the scenario file as a backslash and a
  // quote, which is how a quoted scenario text holds a quote of its own. Two values check
  // signedness: 65535 in short1 comes back as -1, and so does 4294967295 in inner.long1.
  const test::HostsimRun run = RunProbe(folder,
      "init\n"
      "push-friend-message account=10001 from=20 text=abc int2=-1\n"
      "expect-call 输出日志 text=\"FriendMessageEvent long1=10001 short1=0 int1=0 int2=-1 int3=0 long2=20 "
      "long3=0 long4=0 text1=\\\"abc\\\"\"\n"
      "push-group-message account=10001 group=123 from=456 text=你好 text4=末 short1=65535\n"
      "expect-call 输出日志 text=\"GroupMessageEvent long1=10001 short1=-1 int1=0 int2=0 int3=0 long2=123 "
      "long3=456 text1=\\\"你好\\\" long4=0 text2=\\\"\\\" int4=0 text3=\\\"\\\" int5=0 text4=\\\"末\\\"\"\n"
      "push-temp-message account=1 kind=2 inner.long1=4294967295 group=3 from=4 text=t\n"
      "expect-call 输出日志 text=\"TempMessageEvent long1=1 inner.kind=2 inner.long1=-1 int1=0 int2=0 int3=0 "
      "long2=3 long3=4 long4=0 text1=\\\"t\\\"\"\n"
      "push-group-event account=1 type=3000 group=7 from=5 text=e\n"
      "expect-call 输出日志 text=\"GroupEvent long1=1 eventType=3000 short2=0 int1=0 int2=0 int3=0 long2=7 "
      "long3=5 long4=0 long5=0 text1=\\\"e\\\"\"\n"
      "push-friend-event account=1 type=2005 from=8 long5=9\n"
      "expect-call 输出日志 text=\"FriendEvent long1=1 eventType=2005 short2=0 int1=0 int2=0 int3=0 long2=8 "
      "long3=0 long4=0 long5=9 text1=\\\"\\\"\"\n"
      "push-self-event account=1 type=1 text=上线\n"
      "expect-call 输出日志 text=\"SelfEvent long1=1 eventType=1 text1=\\\"上线\\\"\"\n"
      "push-channel-message 01 02 0A\n"
      "expect-call 输出日志 text=\"channel \\\"01 02 0A\\\"\"\n");
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  // The 15 steps are init and seven pairs of push and expectation. The eight calls are seven log
  // lines and the reversed text the probe sends back for the friend message; the group message is
  // not one of the probe's commands and gets no answer.
  EXPECT_NE(run.output.find("hostsim: passed: 15 steps, 7 expectations met, 8 host calls\n"), std::string::npos)
      << run.output;
}

TEST(ScenarioRun, AnswersGroupPingsAndCountsTheCallsItMade) {
  test::TempFolder folder;
  const test::HostsimRun run = RunProbe(folder,
      "init\n"
      "push-group-message account=10001 group=123 from=456 text=ping\n"
      "expect-calls 发送消息_群聊 1\n"
      "expect-call 发送消息_群聊 account=10001 group=123 text=pong\n"
      "forget-calls\n"
      "push-group-message account=10001 group=123 from=456 text=hello\n"
      "expect-no-call 发送消息_群聊\n"
      "push-friend-message account=10001 from=789 text=abc\n"
      "expect-calls 发送消息_好友 1 friend_account=789 text=cba\n"
      "reply-friends 10001: 5 \"AB\"; 6 小北\n"
      "push-group-message account=10001 group=123 text=friends\n"
      "expect-call 输出日志 text=\"friends 2: 5 \\\"AB\\\"; 6 \\\"小北\\\";\"\n"
      "answer 群聊_上传图片 10001 123: \"图片 1\"\n"
      "push-group-message account=10001 group=123 text=picture\n"
      "expect-call 群聊_上传图片 account=10001 number=7 picture=89504E47\n"
      "expect-call 输出日志 text=\"uploaded \\\"图片 1\\\"\"\n");
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  // Every call printed decoded as it happens, the list reply as its records.
  EXPECT_NE(run.output.find(Utf8("call #2 发送消息_群聊 account=10001 group=123 text=\"pong\" -> (empty)\n")),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(Utf8("call #7 自身_取好友列表 account=10001 -> 5 \"AB\"; 6 \"小北\"\n")),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("hostsim: passed: 16 steps, 7 expectations met, 11 host calls\n"), std::string::npos);
}

TEST(ScenarioRun, NamesHostFunctionsByTheirMethodsToo) {
  test::TempFolder folder;
  const test::HostsimRun run = RunProbe(folder,
      "init\n"
      "answer SendGroupMessage 10001: 42 7\n"
      "reply-account CanLoginAgain 10002 01\n"
      "push-group-message account=10001 group=123 text=ping\n"
      "expect-call SendGroupMessage account=10001 group=123 text=pong\n"
      "expect-calls SendGroupMessage 1 group=123\n"
      "expect-no-call SendTempMessage\n"
      "push-group-message account=10002 group=123 text=may\n"
      "expect-call OutputLog text=\"may log in again: yes\"\n"
      "withdraw GetFriendList\n"
      "init\n"
      "push-group-message account=10001 group=123 text=friends\n"
      "expect-no-call GetFriendList\n"
      "expect-call 输出日志 text=\"friends 0:\"\n");
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  // Calls and expectations are printed by the host's names.
  const char* const lines[] = {
      "call #2 发送消息_群聊 account=10001 group=123 text=\"pong\" -> 42 7\n",
      "host: 发送消息_群聊 account=10001 group=123 text=pong: call #2, as expected\n",
      "host: 1 call of 发送消息_群聊 group=123, as expected\n",
      "host: no call of 发送消息_临时, as expected\n",
      "call #4 账号_可否二次登录 account=10002 -> true\n",
      "host: 输出日志 text=\"may log in again: yes\": call #5, as expected\n",
      "host: no call of 自身_取好友列表, as expected\n",
  };
  for (const char* line : lines) EXPECT_NE(run.output.find(Utf8(line)), std::string::npos) << line << run.output;
  EXPECT_NE(run.output.find("hostsim: passed: 14 steps, 6 expectations met, 7 host calls\n"), std::string::npos)
      << run.output;

  // A misspelt method is refused like a misspelt host function, with the name it is close to.
  const test::HostsimRun wrong = RunProbe(folder,
      "init\n"
      "expect-call SendGroupMesage text=pong\n"
      "expect-call SendGroupMessage txt=pong\n");
  EXPECT_EQ(wrong.exit_code, 1u) << wrong.output;
  const std::string file = folder.File("scenario.txt");
  const char* const messages[] = {
      ":2: expect-call SendGroupMesage text=pong: no host function SendGroupMesage (did you mean "
      "SendGroupMessage?)\n",
      ":3: expect-call SendGroupMessage txt=pong: 发送消息_群聊 has no argument txt (did you mean text?); its "
      "arguments: account group text\n",
  };
  for (const char* m : messages) EXPECT_NE(wrong.output.find(file + Utf8(m)), std::string::npos) << m << wrong.output;
}

TEST(ScenarioRun, AFailedExpectationNamesTheStepAndWhatWasSeen) {
  test::TempFolder folder;
  const test::HostsimRun run = RunProbe(folder,
      "init\n"
      "expect-within 100\n"
      "push-group-message account=10001 group=123 text=ping\n"
      "expect-call 发送消息_群聊 group=123 text=PONG\n"
      "push-group-message account=10001 group=123 text=ping\n");
  EXPECT_EQ(run.exit_code, 1u) << run.output;
  const std::string file = folder.File("scenario.txt");
  EXPECT_NE(run.output.find("hostsim: " + file + Utf8(":4: expect-call 发送消息_群聊 group=123 text=PONG: no such "
                                                      "call since the start (waited 100 ms)\n")),
            std::string::npos)
      << run.output;
  // Calls of the same function that did not match are listed with the argument that differs, so
  // the user can see how near they came.
  EXPECT_NE(run.output.find(Utf8("seen #2 发送消息_群聊 account=10001 group=123 text=\"pong\"  <- text is "
                                 "\"pong\", not \"PONG\"\n")),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("hostsim: FAILED at " + file + ":4 (expect-call): 3 of 5 steps passed, 0 expectations "
                                                           "met, 2 host calls\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(Occurrences(run.output, Utf8("host: push")), 1) << "the run goes no further";

  // The same for a call that should not have been made.
  const test::HostsimRun extra = RunProbe(folder,
      "init\n"
      "push-group-message account=10001 group=123 text=ping\n"
      "expect-no-call 发送消息_群聊 group=123\n");
  EXPECT_EQ(extra.exit_code, 1u) << extra.output;
  // The filter group=123 matches the "pong", which is #2 because the probe logs the record first.
  EXPECT_NE(extra.output.find(Utf8(":3: expect-no-call 发送消息_群聊 group=123: 1 such call since the start:\n"
                                   "           seen #2 发送消息_群聊 account=10001 group=123 text=\"pong\"\n")),
            std::string::npos)
      << extra.output;
}

TEST(ScenarioRun, AScenarioWrittenWrongIsRefusedWholeBeforeItRuns) {
  test::TempFolder folder;
  const test::HostsimRun run = RunProbe(folder,
      "init\n"
      "enabel\n"
      "push-group-message account=10001 grop=123\n"
      "expect-call 发送消息_群 text=pong\n"
      "expect-call 发送消息_群聊 txt=pong\n"
      "reply-friends 10001: 5\n"
      "push-group-message text=\"unclosed\n");
  EXPECT_EQ(run.exit_code, 1u) << run.output;
  const std::string file = folder.File("scenario.txt");
  const char* const messages[] = {
      ":2: enabel: unknown step enabel (did you mean enable?)\n",
      ":3: push-group-message account=10001 grop=123: no field grop (did you mean group?); the fields of "
      "push-group-message: long1 (account) short1 int1 int2 int3 long2 (group) long3 (from) text1 (text) long4 text2 int4 text3 int5 text4\n",
      ":4: expect-call 发送消息_群 text=pong: no host function 发送消息_群 (did you mean 发送消息_群聊?)\n",
      ":5: expect-call 发送消息_群聊 txt=pong: 发送消息_群聊 has no argument txt (did you mean text?); its arguments: "
      "account group text\n",
      ":6: reply-friends 10001: 5: record 1: a record has 2 fields, <id> <text1>; this one has 1\n",
      ":7: push-group-message text=\"unclosed: a quoted text has no closing quote\n",
  };
  for (const char* m : messages) EXPECT_NE(run.output.find(file + Utf8(m)), std::string::npos) << m << run.output;
  EXPECT_NE(run.output.find("hostsim: FAILED before the first step: 6 steps of " + file + " written wrong\n"),
            std::string::npos);
  EXPECT_EQ(run.output.find("loaded"), std::string::npos) << "nothing ran";
}

// These runs end before any scenario step, with exit code 2 to tell them from a failed scenario.
// File names are repeated in the message as the user typed them.
TEST(ScenarioRun, CommandLineMistakesAreNamed) {
  test::TempFolder folder;
  const std::string probe = test::ProbeDllPath();
  struct Case {
    std::string arguments;
    std::string message;
  };
  // Neither a.dll nor b.dll has to exist: the second name is refused before either is looked for.
  const Case cases[] = {
      {"\"" + probe + "\" --bogus", "hostsim: unknown option --bogus\n"},
      {"\"" + probe + "\" --scenario", "hostsim: --scenario needs a file name after it\n"},
      {"\"" + probe + "\" --scenario missing.txt", "hostsim: cannot read the scenario missing.txt: no such file\n"},
      {"no-such.dll", "hostsim: cannot load the plug-in no-such.dll: no such file\n"},
      {"a.dll b.dll", "hostsim: one plug-in at a time: a.dll and b.dll\n"},
  };
  for (const Case& c : cases) {
    const test::HostsimRun run = test::RunHostsim(c.arguments, folder.File("out.txt"));
    EXPECT_EQ(run.exit_code, 2u) << c.arguments << ": " << run.output;
    // rfind with position 0 can match only at the start, so this demands that the message is the
    // first thing printed.
    EXPECT_EQ(run.output.rfind(c.message, 0), 0u) << c.arguments << ": " << run.output;
  }
  // A scenario file that is not UTF-8 is named with the place of the bad byte.
  const test::HostsimRun latin1 = test::RunScenarioFile(folder, probe, "init\nwait 1 # caf\xE9\n");
  EXPECT_EQ(latin1.exit_code, 2u) << latin1.output;
  // Columns count from 1: "wait 1 # caf" takes twelve, which puts the bad byte at 13. It stands
  // after the # and still makes the file unusable.
  EXPECT_NE(latin1.output.find(folder.File("scenario.txt") + ":2:13: the byte 0xE9 is not UTF-8"), std::string::npos)
      << latin1.output;
}

// --help shows what an author uses; Nerevo's demonstration keeps its options
// to --demo --help.
TEST(ScenarioRun, HelpShowsTheAuthorsOptionsAndTheDemoItsOwn) {
  test::TempFolder folder;
  const test::HostsimRun help = test::RunHostsim("--help", folder.File("out.txt"));
  EXPECT_EQ(help.exit_code, 0u) << help.output;
  EXPECT_NE(help.output.find("usage: hostsim <plugin.dll> [--scenario <file>] [--raw]"), std::string::npos) << help.output;
  for (const char* demo : {"--demo", "--triggers", "--allow", "--accounts"}) {
    EXPECT_EQ(help.output.find(demo), std::string::npos) << demo << ": " << help.output;
  }
  const test::HostsimRun demo = test::RunHostsim("--demo --help", folder.File("out.txt"));
  EXPECT_EQ(demo.exit_code, 0u) << demo.output;
  EXPECT_NE(demo.output.find("--triggers"), std::string::npos) << demo.output;
}

// Checks the line and column given for a list that cannot be parsed and for one that parses but is
// not an object.
TEST(ScenarioRun, AMalformedAccountListIsAnErrorWithItsPlace) {
  test::TempFolder folder;
  const std::string dll = folder.CopyDll();  // named: GCC 12 warns falsely on a temporary here
  struct Case {
    const char* content;
    const char* message;  // after the file's name
  };
  // In the first case the second line has twelve characters, so the end of input is at column 13.
  // The string in the third case starts after two spaces, at column 3. The last message stops
  // after "not valid JSON: ", leaving the rest of the parser's text unchecked.
  const Case cases[] = {
      {"{\"10001\":{\"a\":\"b\"},\n  \"10002\": {",
       ":2:13: not valid JSON: syntax error while parsing object key - unexpected end of input; expected string "
       "literal"},
      {"[1, 2]", ":1:1: the account list is an array; it must be a JSON object with one member per account"},
      {"\n  \"10001\"", ":2:3: the account list is a string; it must be a JSON object"},
      {"", ":1:1: not valid JSON: "},
  };
  for (const Case& c : cases) {
    const std::string file = folder.File("accounts.json");
    test::WriteFileBytes(file, c.content);
    const test::HostsimRun run =
        test::RunHostsim("\"" + dll + "\" --demo --accounts \"" + file + "\"", folder.File("out.txt"));
    EXPECT_EQ(run.exit_code, 2u) << c.content << ": " << run.output;
    // Only the start of the output is compared, so text after the given message does not matter.
    EXPECT_EQ(run.output.rfind("hostsim: " + file + c.message, 0), 0u) << c.content << ": " << run.output;
  }
  const test::HostsimRun missing =
      test::RunHostsim("\"" + dll + "\" --demo --accounts nothing.json", folder.File("out.txt"));
  EXPECT_EQ(missing.exit_code, 2u);
  // Here the whole output is compared: a missing file gives this one line and nothing else.
  EXPECT_EQ(missing.output, "hostsim: cannot read the account list nothing.json: no such file\n");
}

}  // namespace
