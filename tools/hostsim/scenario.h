// A scenario: what the simulated host does, as data. A scenario is a text
// (UTF-8 in files, converted to GBK on reading) of one step per line; blank
// lines and lines starting with # are skipped. Each step is a command word
// and its argument text. docs/hostsim.md describes every step with an
// example; in short:
//
// The plug-in:      load <dll> | init | enable | disable | unload | menu | free
//                   wait <ms>
// Pushes:           push-friend-message, push-group-message, push-temp-message,
//                   push-group-event, push-friend-event, push-self-event
//                   [field=value ...] (push_layouts.h); push-channel-message
//                   <hex>; push <kind> <text> (the entry's text as given)
// The host's table: table | offer <name> [cdecl|stdcall] [by-address] |
//                   withdraw <name>|* | table-text [text] | table-real
// Replies:          answer <function> [leading arguments]: <reply>
//                   (typed_reply.h); reply-friends, reply-groups,
//                   reply-members, reply-member, reply-group-info,
//                   reply-friend-requests, reply-feeds, reply-admins,
//                   reply-abnormal-members (answer for the list functions);
//                   reply <name> <text>|<null> | reply-text <name> <text> |
//                   reply-when <name> <hex> => <reply> |
//                   reply-account <name> <n> <reply> | default-reply <reply>
// Calls:            print-calls on|off|raw | calls | forget-calls
//                   expect-call <function> [field=value ...]
//                   expect-no-call <function>|* [field=value ...]
//                   expect-calls <function>|* <n> [field=value ...]
//                   expect-within <ms>
// A broken plug-in: step-timeout <ms> (the limit of each step beyond its own
//                   waits; step_guard.h), expect-barrier <entry>|*
//                   [reason=<text>|reason~=<text>] (an exception the
//                   shell's barrier stopped, which fails the scenario unless
//                   expected)
//
// The whole scenario is checked before it runs: a step written wrong (an
// unknown step, function, field or value) stops it with every such line
// named. A run stops at the first step that fails.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hostsim {

class Runner;

struct Step {
  std::string command;
  std::string argument;
  int line = 0;
  // Built when the step is checked; false (and why) when it fails.
  std::function<bool(Runner&, std::string& why)> run;
};

struct Scenario {
  std::string file;  // as the user named it, for messages
  std::vector<Step> steps;
};

// Splits a GBK scenario text into steps and checks every one. False with one
// message per wrong step ("<file>:<line>: <step>: <why>").
bool LoadScenario(const std::string& gbk_text, const std::string& file, Scenario& scenario,
                  std::vector<std::string>& errors);

struct RunOptions {
  std::string dll;   // loaded before the first step; "" for none (a load step does it)
  bool raw = false;  // print-calls raw from the start
};

// Runs the scenario, printing what happens, then one summary line. Returns
// the exit code: 0 every step passed, 1 one failed, 2 the plug-in named in
// the options could not be loaded (a crash ends the process with its own,
// step_guard.h).
int RunScenario(const Scenario& scenario, const RunOptions& options);

// The scenario run when none is given.
extern const char kDefaultScenario[];

}  // namespace hostsim
