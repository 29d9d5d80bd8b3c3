// A scenario: what the simulated host does, as data. A scenario is a text
// (UTF-8 in files, converted to GBK on reading) of one step per line; blank
// lines and lines starting with # are skipped. Each step is a command word
// and its argument text:
//
//   init                 call Init_Vora with the host's table callback
//   enable | disable | unload | menu
//   push <kind> <hex>    call _推送<kind>, e.g. "push 群聊事件 00 01"
//   wait <ms>            sleep, while the plug-in's threads run
//   free                 FreeLibrary
#pragma once

#include <string>
#include <vector>

namespace hostsim {

struct Step {
  std::string command;
  std::string argument;
  int line = 0;
};

// Splits a GBK scenario text into steps.
std::vector<Step> ParseScenario(const std::string& gbk_text);

// Runs the steps against the plug-in at `dll_path`; false when a step failed.
bool RunScenario(const std::string& dll_path, const std::vector<Step>& steps);

// The scenario run when none is given.
extern const char kDefaultScenario[];

}  // namespace hostsim
