// hostsim: a stand-in for the host framework. It loads a plug-in library and
// drives it through a scenario, printing what happens (docs/hostsim.md).
//
//   hostsim <plugin.dll> [--scenario <file>] [--raw]
//   hostsim --scenario <file> [--raw]      the scenario loads the plug-in itself
//   hostsim <plugin.dll> --demo [demo options, see demo.h]
//
// Exit codes: 0 the scenario passed; 1 it failed (a step written wrong, an
// expectation not met, a step that could not be done or did not end within
// its limit, an exception the plug-in's barrier stopped and no step
// expected); 2 nothing ran (a wrong command line, or a file that cannot be
// read or is malformed); 4 the plug-in crashed (step_guard.h).
#include <windows.h>

#include <string>
#include <vector>

#include "base/closest_word.h"
#include "console.h"
#include "demo.h"
#include "scenario.h"
#include "step_guard.h"
#include "user_files.h"
#include "words.h"

namespace {

// What every plug-in's author uses; Nerevo's own demonstration (--demo) keeps
// its options to itself (kDemoUsage, after --demo --help).
const char kUsage[] =
    "usage: hostsim <plugin.dll> [--scenario <file>] [--raw]\n"
    "       hostsim --scenario <file> [--raw]           (the scenario loads the plug-in: load <dll>)\n"
    "Without --scenario a short built-in scenario runs. Exit codes: 0 passed, 1 the scenario failed,\n"
    "2 nothing ran (a wrong option or file), 4 the plug-in crashed.\n"
    "The scenario steps are described in ";
const char kDemoUsage[] =
    "usage: hostsim Nerevo.dll --demo [--accounts <file.json>] [--allow 10001,10003]\n"
    "                          [--start-delay <s>] [--interval <s>] [--passes <n>]\n"
    "                          [--settings <file.ini>] [--triggers \"a|b\"] [--max-attempts <n>]\n"
    "                          [--retry-interval <s>] [--pause-offered-only] [--log-outcomes]\n"
    "Nerevo's re-login worker against a built-in account list (Nerevo's README, \"The demo\").";

int Usage(const std::string& problem) {
  if (!problem.empty()) hostsim::Line("hostsim: %s", problem.c_str());
  hostsim::Line("%s%s", kUsage, hostsim::HostsimDocs().c_str());
  return problem.empty() ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  hostsim::InstallGuard();
  std::string dll, scenario_file;
  bool raw = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage("");
    if (arg == "--demo") {
      if (i + 1 < argc && (std::string(argv[i + 1]) == "--help" || std::string(argv[i + 1]) == "-h")) {
        hostsim::Line("%s", kDemoUsage);
        return 0;
      }
      if (dll.empty()) return Usage("--demo comes after the plug-in: hostsim <plugin.dll> --demo ...");
      if (!scenario_file.empty() || raw) return Usage("--demo runs without a scenario (and without --raw)");
      hostsim::DemoOptions options;
      std::string error;
      if (!hostsim::ParseDemoOptions(argc, argv, i + 1, options, error)) {
        hostsim::Line("hostsim: %s", error.c_str());
        return 2;
      }
      hostsim::BeginGuardedStep({"during the demo", "during the demo"}, 0);  // no limit: the demo waits on purpose
      return hostsim::RunDemo(dll, options);
    }
    if (arg == "--scenario") {
      if (i + 1 >= argc) return Usage("--scenario needs a file name after it");
      if (!scenario_file.empty()) return Usage("one --scenario at a time");
      scenario_file = argv[++i];
    } else if (arg == "--raw") {
      raw = true;
    } else if (arg.rfind("-", 0) == 0) {
      const std::string close = ClosestWord(arg, {"--scenario", "--raw", "--demo", "--help"});
      return Usage("unknown option " + arg + (close.empty() ? "" : " (did you mean " + close + "?)"));
    } else if (!dll.empty()) {
      return Usage("one plug-in at a time: " + dll + " and " + arg);
    } else {
      dll = arg;
    }
  }
  if (dll.empty() && scenario_file.empty()) return Usage("no plug-in and no scenario given");

  std::string text = hostsim::kDefaultScenario;
  std::string name = "(built-in scenario)";
  if (!scenario_file.empty()) {
    std::string bytes, error;
    if (!hostsim::ReadUserFile(scenario_file, "scenario", bytes, error) ||
        !hostsim::Utf8FileToGbk(bytes, scenario_file, text, error)) {
      hostsim::Line("hostsim: %s", error.c_str());
      return 2;
    }
    name = scenario_file;
  }
  hostsim::Scenario scenario;
  std::vector<std::string> errors;
  if (!hostsim::LoadScenario(text, name, scenario, errors)) {
    for (const std::string& e : errors) hostsim::Line("hostsim: %s", e.c_str());
    hostsim::Line("hostsim: FAILED before the first step: %u %s of %s written wrong", static_cast<unsigned>(errors.size()),
                  errors.size() == 1 ? "step" : "steps", name.c_str());
    return 1;
  }
  return hostsim::RunScenario(scenario, {dll, raw});
}
