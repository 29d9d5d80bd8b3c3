// A scenario: what the simulated host does, as data. A scenario is a text
// (UTF-8 in files, converted to GBK on reading) of one step per line; blank
// lines and lines starting with # are skipped. Each step is a command word
// and its argument text.
//
// The plug-in's life:
//   init                 call Init_Vora with the host's table callback; prints
//                        the table request and the identity record returned
//   enable | disable | unload | menu
//   push <kind> <hex>    call _推送<kind>, e.g. "push 群聊事件 00 01"
//   wait <ms>            sleep, while the plug-in's threads run
//   free                 FreeLibrary; a later step that calls the plug-in
//                        fails the scenario
//
// The host's function table (at start: every host function the plug-in
// knows, C convention on even slots, standard on odd ones):
//   table                print the table: convention, address, name
//   offer <name> [cdecl|stdcall] [by-address]
//                        add a function or change how it is written
//   withdraw <name>      take a function out ("withdraw *": all of them)
//   table-text <text>    the table callback returns this text as it is (an
//                        empty, broken or foreign table); "table-text" alone
//                        returns the empty text
//   table-real           the callback returns the real table again
//   (Changes reach the plug-in at its next init.)
//
// Replies (a <reply> is a text returned as given, normally hex, or <null>
// for a null pointer; functions without a reply answer the default reply,
// at first the empty text):
//   reply <name> <reply>               the function's reply
//   reply-text <name> <text>           the reply is the hex of the text's
//                                      GBK bytes, e.g. a JSON account list
//   reply-when <name> <hex> => <reply> the reply when the packet begins with
//                                      the bytes <hex> (the longest match wins)
//   reply-account <name> <n> <reply>   the reply when the packet begins with
//                                      the account n as i64
//   default-reply <reply>
//
// Calls:
//   print-calls on|off   print each host call as it happens (on at start)
//   calls                print the calls recorded since the last "calls",
//                        with their signatures, and forget them
//   expect-calls <name> <n>
//                        fail the scenario unless n calls of the function
//                        were made so far ("*": calls of any function)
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
