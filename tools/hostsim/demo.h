// The demo: the plug-in's re-login worker at work inside the simulated host,
// printed as it happens.
//
// The host offers an account list (built in, or a JSON file of one's own),
// answers "账号_可否二次登录" with yes for the accounts it allows and no for the
// rest, "账号_上线" with success, and records every call. The demo writes the settings file beside the
// plug-in (short delays, the re-login tuning given, or a file of one's own),
// enables it, lets it run a number of passes, disables it and sums up what
// happened.
//
//   hostsim <plugin.dll> --demo [--accounts file.json] [--allow 10001,10003]
//                               [--start-delay s] [--interval s] [--passes n]
//                               [--settings file.ini] [--triggers "a|b"]
//                               [--max-attempts n] [--retry-interval s]
//                               [--pause-offered-only] [--log-outcomes]
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace hostsim {

struct DemoOptions {
  bool own_accounts = false;  // --accounts given; else the built-in list
  std::string accounts_json;  // GBK, the text of the file
  bool allow_given = false;   // without --allow: the built-in answers, or yes for all
  std::set<int64_t> allow;
  int start_delay = 1;        // seconds
  int interval = 2;           // seconds
  int passes = 3;
  // The settings file to start from (GBK, the text of the file; a UTF-8
  // file converted): its delays stand unless --start-delay or --interval is
  // given.
  bool own_settings = false;
  bool settings_converted = false;  // it was UTF-8
  std::string settings_ini;
  bool start_delay_given = false, interval_given = false;
  // Keys of [重登配置] to write, in the order given (GBK).
  std::vector<std::pair<std::string, std::string>> tuning;
};

// Reads the options that follow --demo (argv[first] on); false with a
// message in `error` when one is wrong.
bool ParseDemoOptions(int argc, char** argv, int first, DemoOptions& options, std::string& error);

// Runs the demo against the plug-in at `dll_path`; the process exit code.
int RunDemo(const std::string& dll_path, const DemoOptions& options);

}  // namespace hostsim
