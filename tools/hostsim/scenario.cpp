#include "scenario.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/closest_word.h"
#include "base/gbk_text.h"
#include "bridge/hex_text.h"
#include "bridge/packet_writer.h"
#include "console.h"
#include "decoded_call.h"
#include "push_layouts.h"
#include "runner.h"
#include "step_guard.h"
#include "typed_reply.h"
#include "words.h"

namespace hostsim {

// One step a line, in the order of a plug-in's life. The reply comes before init, so it is in
// place for calls the plug-in makes while it starts.
const char kDefaultScenario[] =
    "table\n"
    "reply-text 取框架QQ {}\n"
    "init\n"
    "enable\n"
    "wait 300\n"
    "disable\n"
    "unload\n"
    "free\n";

namespace {

using Run = std::function<bool(Runner&, std::string& why)>;

// Text of blanks only gives "". The carriage return is stripped too, so files with CRLF line ends
// read the same as files with LF alone.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The first word of `text` and the rest after it, trimmed.
std::pair<std::string, std::string> Split(const std::string& text) {
  // `text` must not begin with a blank, or the first word would be empty; callers pass trimmed
  // text. "offer F stdcall" gives "offer" and "F stdcall".
  const size_t space = text.find_first_of(" \t");
  if (space == std::string::npos) return {text, {}};
  return {text.substr(0, space), Trim(text.substr(space))};
}

// Only the exact word <null> makes a null reply; empty text is a reply of zero characters, which
// is a different answer.
ScriptedReply ParseReply(const std::string& text) {
  return text == "<null>" ? ScriptedReply::Null() : ScriptedReply::Text(text);
}

// Prints the identity record; returns the plug-in's name in it ("" for none).
std::string PrintIdentity(const char* identity) {
  // A null identity is treated as empty text, so the size and the decoding below need no special
  // case.
  const std::string text = identity ? identity : "";
  Line("[%6lu ms] host: Init_Vora returned an identity text of %u characters", Elapsed(),
       static_cast<unsigned>(text.size()));
  std::vector<std::pair<std::string, std::string>> entries;
  // The text goes through two layers: hexadecimal pairs to bytes, then bytes to key and value
  // texts.
  if (!ReadTextTable(HexTextToBytes(text), entries)) {
    Line("           the identity text is not a table of texts");
    return {};
  }
  std::string name;
  for (const auto& [key, value] : entries) {
    Line("           %s = %s", key.c_str(), value.c_str());
    // If the key occurs twice, the later value wins.
    if (key == "名称") name = value;
  }
  return name;
}

void PrintTable(const SimulatedHost& host) {
  const std::vector<OfferedFunction> functions = host.Functions();
  int cdecl_count = 0;
  // Each comparison adds 0 or 1. The stdcall count is the remainder, so a third convention would
  // be counted as stdcall: 5 functions with 3 cdecl print as 3 and 2.
  for (const OfferedFunction& f : functions) cdecl_count += f.convention == Convention::kCdecl;
  Line("[%6lu ms] host: function table of %u function%s (%d cdecl, %d stdcall)", Elapsed(),
       static_cast<unsigned>(functions.size()), functions.size() == 1 ? "" : "s", cdecl_count,
       static_cast<int>(functions.size()) - cdecl_count);
  for (const OfferedFunction& f : functions) {
    Line("           %-7s 0x%08lX  %s%s", ConventionName(f.convention), static_cast<unsigned long>(f.address),
         f.name.c_str(), f.by_address ? "  (by address)" : "");
  }
}

// What the checks of a step know of the whole scenario.
struct Context {
  // Filled before the first step is built, so a step may name a function that a later line offers.
  // A withdraw step takes nothing out of it.
  std::set<std::string> offered;  // names the scenario's offer steps add
  int line = 0;                   // of the step being checked
};

// ---- checks shared by several steps -----------------------------------------

// A host function as a scenario names it: by its host name or by the HostApi
// method that calls it (SendGroupMessage is 发送消息_群聊); any other name
// stands for itself (a function the scenario offers).
std::string HostName(const std::string& name) {
  // A host name wins over a method name: the method lookup is made only when no host function has
  // the name, and the text is then returned unchanged.
  const HostFunction* f = FindHostFunction(name) ? nullptr : FindHostMethod(name);
  return f ? f->name : name;
}

bool KnownFunction(const std::string& name, const Context& context, std::string& error) {
  if (FindHostFunction(name) || context.offered.count(name)) return true;
  if (name.empty()) {
    error = "expected a host function name";
    return false;
  }
  std::vector<std::string> known(context.offered.begin(), context.offered.end());
  for (const HostFunction& f : kHostFunctions) {
    known.emplace_back(f.name);
    known.emplace_back(f.method);
  }
  const std::string close = ClosestWord(name, known);
  error = "no host function " + name +
          (close.empty() ? " (the table step prints the host's functions)" : " (did you mean " + close + "?)");
  return false;
}

// A function name, then field=value words.
bool FunctionAndFields(const std::string& argument, const Context& context, bool star, std::string& name,
                       std::vector<Wanted>& wanted, std::vector<Word>* rest, std::string& error) {
  // `star` permits * in place of a function, and a non-null `rest` demands one plain word after
  // the name. Fields are appended to `wanted`, so the caller passes it empty.
  std::vector<Word> words;
  if (!SplitWords(argument, {.pairs = true}, words, error)) return false;
  if (words.empty() || words[0].pair()) {
    error = "expected a host function name first";
    return false;
  }
  name = HostName(words[0].text);
  words.erase(words.begin());
  // Taking the count out here leaves nothing but field words for the loop below. For "F 2 a=b" the
  // words shrink from three to "2 a=b" and then to "a=b".
  if (rest) {  // expect-calls: the number comes before the fields
    if (words.empty() || words[0].pair()) {
      error = "expected <function> <number of calls> [field=value ...]";
      return false;
    }
    rest->push_back(words[0]);
    words.erase(words.begin());
  }
  if (star && name == "*") {
    if (!words.empty()) {
      error = "fields need a function: * stands for every function";
      return false;
    }
    return true;
  }
  if (!KnownFunction(name, context, error)) return false;
  // Null for a function known only through an offer step; ParseWanted is then called without a
  // catalogue entry.
  const HostFunction* function = FindHostFunction(name);
  for (const Word& word : words) {
    Wanted w;
    if (!ParseWanted(function, word, w, error)) return false;
    wanted.push_back(w);
  }
  return true;
}

// Each field brings its own leading space, so the result can be put straight after a function name
// and is "" without fields.
std::string FieldsText(const std::vector<Wanted>& wanted) {
  std::string out;
  for (const Wanted& w : wanted) out += " " + w.written;
  return out;
}

// For * the name test is skipped, and FunctionAndFields has made sure that `wanted` is empty then.
bool CallMatches(const DecodedCall& call, const std::string& name, const std::vector<Wanted>& wanted) {
  return (name == "*" || call.call.name == name) && Matches(call, wanted);
}

// "since the start" or "since forget-calls (line 12)".
std::string WindowText(const Runner& r) {
  // Scenario lines are numbered from 1, which leaves 0 free to mean that no forget-calls step has
  // run.
  return r.window_line == 0 ? "since the start" : "since forget-calls (line " + std::to_string(r.window_line) + ")";
}

// What an expectation saw, for its failure message: the calls of the
// function with their first difference, or the calls there were.
std::string Seen(const Runner& r, const std::string& name, const std::vector<Wanted>& wanted) {
  // One copy of the log serves the whole message, so its parts agree even if the plug-in's threads
  // go on making calls.
  const std::vector<DecodedCall> calls = r.log.From(r.window);
  std::string out;
  int shown = 0, of_name = 0;
  std::map<std::string, int> others;
  for (const DecodedCall& call : calls) {
    if (call.call.name != name) {
      ++others[call.call.name];
      continue;
    }
    ++of_name;
    // The first ten calls are printed in full. The eleventh finds `shown` at 10, adds the dots and
    // raises it to 11; from then on calls are only counted.
    if (shown++ == 10) out += "\n           ...";
    if (shown > 10) continue;
    std::string difference;
    // The result is ignored because only the difference is wanted. It may be empty, for instance
    // for a matching call logged after the wait ended, and then no arrow is printed.
    Matches(call, wanted, &difference);
    out += "\n           seen " + CallText(call) + (difference.empty() ? "" : "  <- " + difference);
  }
  if (of_name > 0) return out;
  std::string list;
  // The map has counted the calls by name, so the list is sorted and reads like "A x2, B x1".
  for (const auto& [other, n] : others) list += (list.empty() ? "" : ", ") + other + " x" + std::to_string(n);
  return "\n           no call of " + name + " " + WindowText(r) +
         (calls.empty() ? "; no host call at all" : "; the calls made: " + list);
}

// ---- the steps ----------------------------------------------------------------

using Build = bool (*)(const std::string& argument, const Context& context, Run& run, std::string& error);

// Builders end with this after setting `run`. A false result still leaves `run` set, but
// LoadScenario then records an error and returns false.
bool NoArgument(const std::string& argument, std::string& error) {
  if (argument.empty()) return true;
  error = "takes nothing after it";
  return false;
}

// Steps that call the plug-in's entry points.
template <typename F>
Run WithPlugin(F f) {
  // The plug-in is looked up when the step runs, not when it is built, since a load step may come
  // between. Without one the step fails with the reason from Plugin; with one it succeeds whatever
  // `f` does.
  return [f](Runner& r, std::string& why) {
    PluginHost* plugin = r.Plugin(why);
    if (!plugin) return false;
    f(*plugin, r);
    return true;
  };
}

// The path is copied into the closure because the word list is gone by the time the step runs.
bool BuildLoad(const std::string& argument, const Context&, Run& run, std::string& error) {
  std::vector<Word> words;
  if (!SplitWords(argument, {}, words, error)) return false;
  if (words.size() != 1) {
    error = "expected the path of one plug-in library (quote a path with spaces)";
    return false;
  }
  const std::string path = words[0].text;
  run = [path](Runner& r, std::string& why) { return r.Load(path, why); };
  return true;
}

bool BuildInit(const std::string& argument, const Context&, Run& run, std::string& error) {
  run = WithPlugin([](PluginHost& p, Runner& r) {
    // Printed before the call, so that it stands above whatever the plug-in's initialisation makes
    // the host print.
    Line("[%6lu ms] host: Init_Vora", Elapsed());
    // The name read from the identity is handed to the runner, as "" when the identity gives none;
    // an unreadable identity is printed but does not fail the step.
    r.SetPluginName(
        PrintIdentity(p.Init(reinterpret_cast<PluginHost::TableCallback>(SimulatedHost::TableCallbackAddress()))));
  });
  return NoArgument(argument, error);
}

bool BuildEnable(const std::string& argument, const Context&, Run& run, std::string& error) {
  run = WithPlugin([](PluginHost& p, Runner&) {
    // The result is shown but not judged: no value of it fails the step.
    const int32_t result = p.Enable();
    Line("[%6lu ms] host: _启用 returned %d", Elapsed(), result);
  });
  return NoArgument(argument, error);
}

bool BuildDisable(const std::string& argument, const Context&, Run& run, std::string& error) {
  run = WithPlugin([](PluginHost& p, Runner&) {
    p.Disable();
    Line("[%6lu ms] host: _禁用 returned", Elapsed());
  });
  return NoArgument(argument, error);
}

bool BuildUnload(const std::string& argument, const Context&, Run& run, std::string& error) {
  run = WithPlugin([](PluginHost& p, Runner&) {
    p.Unload();
    Line("[%6lu ms] host: _卸载 returned", Elapsed());
  });
  return NoArgument(argument, error);
}

bool BuildMenu(const std::string& argument, const Context&, Run& run, std::string& error) {
  run = WithPlugin([](PluginHost& p, Runner&) {
    // The two lines frame whatever is printed while the menu call is running.
    Line("[%6lu ms] host: _菜单", Elapsed());
    p.Menu();
    Line("[%6lu ms] host: _菜单 returned", Elapsed());
  });
  return NoArgument(argument, error);
}

bool BuildFree(const std::string& argument, const Context&, Run& run, std::string& error) {
  run = [](Runner& r, std::string& why) {
    // The plug-in is only tested for, not used: freeing without a loaded one fails the step.
    if (!r.Plugin(why)) return false;
    r.Free();
    Line("[%6lu ms] host: library unloaded", Elapsed());
    return true;
  };
  return NoArgument(argument, error);
}

bool BuildWait(const std::string& argument, const Context&, Run& run, std::string& error) {
  int64_t ms = 0;
  // The limit is one day, 86,400,000 ms, which fits an unsigned long and a DWORD, so the casts
  // below lose nothing.
  if (!ParseInteger(argument, 0, 24 * 3600 * 1000, ms)) {
    error = "expected a number of milliseconds";
    return false;
  }
  run = [ms](Runner&, std::string&) {
    // The guard must hear of the wait before it begins; afterwards would be too late for a wait
    // longer than the step timeout.
    ExtendGuardedStep(static_cast<unsigned long>(ms));
    Sleep(static_cast<DWORD>(ms));
    return true;
  };
  return true;
}

// Hands a packet's hex text to the entry "_推送<entry>" and prints it.
Run Push(const std::string& entry, const std::string& hex, const std::string& shown) {
  // The texts are captured by value, so the pointer from hex.c_str() stays valid for the whole
  // call. The hex text reaches the plug-in exactly as given; it is decoded here only to print the
  // number of bytes.
  return [entry, hex, shown](Runner& r, std::string& why) {
    PluginHost* plugin = r.Plugin(why);
    if (!plugin) return false;
    Line("[%6lu ms] host: push %s%s%s (%u bytes)", Elapsed(), entry.c_str(), shown.empty() ? "" : " ",
         shown.c_str(), static_cast<unsigned>(HexTextToBytes(hex).size()));
    if (r.printing() == Printing::kRaw) Line("           packet %s", hex.empty() ? "(empty)" : hex.c_str());
    plugin->Push(entry, hex.c_str());
    return true;
  };
}

bool BuildRawPush(const std::string& argument, const Context&, Run& run, std::string& error) {
  const auto [entry, text] = Split(argument);
  std::string entries;
  for (const PushStep& kind : PushSteps()) {
    if (entry == kind.entry) {
      run = Push(entry, text, "");
      return true;
    }
    entries += std::string(" ") + kind.entry;
  }
  error = "expected one of the seven push kinds:" + entries;
  return false;
}

bool BuildFieldPush(const PushStep& kind, const std::string& argument, Run& run, std::string& error) {
  if (!kind.record) {  // no layout: the packet itself
    ByteBuffer packet;
    if (!ParseHex(argument, packet)) {
      error = "takes the packet as hexadecimal pairs (push " + std::string(kind.entry) + " <text> passes any text)";
      return false;
    }
    run = Push(kind.entry, BytesToHexText(packet), "");
    return true;
  }
  std::vector<Word> words;
  ByteBuffer packet;
  std::string shown;
  if (!SplitWords(argument, {.pairs = true}, words, error) || !EncodePush(kind, words, packet, shown, error)) {
    return false;
  }
  run = Push(kind.entry, BytesToHexText(packet), shown);
  return true;
}

bool BuildTable(const std::string& argument, const Context&, Run& run, std::string& error) {
  // The table is read when the step runs, so it reflects the offer and withdraw steps before it.
  run = [](Runner& r, std::string&) {
    PrintTable(r.host);
    return true;
  };
  return NoArgument(argument, error);
}

// The convention starts as cdecl, so the word cdecl changes nothing when given alone. Options may
// come in any order.
bool BuildOffer(const std::string& argument, const Context&, Run& run, std::string& error) {
  const auto [written, rest] = Split(argument);
  const std::string name = HostName(written);
  Convention convention = Convention::kCdecl;
  bool by_address = false;
  // Takes one option word each turn: "stdcall by-address" leaves "by-address", then "", which ends
  // the loop. Split returns copies, so `options` can be overwritten while `word` and `more` are in
  // scope.
  for (std::string options = rest; !options.empty();) {
    const auto [word, more] = Split(options);
    if (word == "stdcall") {
      convention = Convention::kStdcall;
    } else if (word == "by-address") {
      by_address = true;
    } else if (word != "cdecl") {
      error = "unknown option " + word + " (the options: cdecl, stdcall, by-address)";
      return false;
    }
    options = more;
  }
  if (name.empty()) {
    error = "no function name";
    return false;
  }
  // Running out of entries can only show when the step runs, so it fails the step and not the
  // load.
  run = [name, convention, by_address](Runner& r, std::string& why) {
    if (r.host.Offer(name, convention, by_address)) return true;
    why = "the simulator has no entry left";
    return false;
  };
  return true;
}

bool BuildWithdraw(const std::string& argument, const Context& context, Run& run, std::string& error) {
  // The star bypasses both the translation and the check for a known name, as it stands for the
  // whole table.
  const std::string name = argument == "*" ? argument : HostName(argument);
  if (name != "*" && !KnownFunction(name, context, error)) return false;
  run = [name](Runner& r, std::string&) {
    name == "*" ? r.host.WithdrawAll() : r.host.Withdraw(name);
    return true;
  };
  return true;
}

// Any text is accepted, an empty one included, so this builder cannot fail. The text stays until
// it is replaced or table-real clears it.
bool BuildTableText(const std::string& argument, const Context&, Run& run, std::string&) {
  run = [argument](Runner& r, std::string&) {
    r.host.SetTableText(argument);
    return true;
  };
  return true;
}

bool BuildTableReal(const std::string& argument, const Context&, Run& run, std::string& error) {
  run = [](Runner& r, std::string&) {
    r.host.ClearTableText();
    return true;
  };
  return NoArgument(argument, error);
}

// A reply rule, set when the step runs.
Run SetReply(const std::string& name, const ByteBuffer& prefix, const ScriptedReply& reply) {
  // The rule applies to calls whose packet begins with `prefix`. Since every packet begins with
  // nothing, an empty prefix makes the rule unconditional.
  return [name, prefix, reply](Runner& r, std::string&) {
    r.host.SetReplyWhen(name, prefix, reply);
    return true;
  };
}

bool BuildReply(const std::string& argument, const Context& context, Run& run, std::string& error) {
  const auto [written, rest] = Split(argument);
  const std::string name = HostName(written);
  if (!KnownFunction(name, context, error)) return false;
  // The reply is used as written, apart from <null>; reply-text is the step that encodes it first.
  run = SetReply(name, {}, ParseReply(rest));
  return true;
}

bool BuildReplyText(const std::string& argument, const Context& context, Run& run, std::string& error) {
  const auto [written, rest] = Split(argument);
  const std::string name = HostName(written);
  if (!KnownFunction(name, context, error)) return false;
  // The reply becomes the hexadecimal text of its bytes: "{}" is sent as the pairs 7B and 7D.
  // <null> has no special meaning here and is encoded like other text.
  run = SetReply(name, {}, ScriptedReply::Text(BytesToHexText(ByteBuffer(rest.begin(), rest.end()))));
  return true;
}

bool BuildReplyWhen(const std::string& argument, const Context& context, Run& run, std::string& error) {
  const auto [written, rest] = Split(argument);
  const std::string name = HostName(written);
  // The first => separates the two parts, so the reply itself may contain another. "F 01 02 =>
  // <null>" answers packets that begin with the bytes 01 02 with a null reply.
  const size_t arrow = rest.find("=>");
  ByteBuffer prefix;
  if (name.empty() || arrow == std::string::npos) {
    error = "expected <name> <hex> => <reply>";
    return false;
  }
  if (!ParseHex(Trim(rest.substr(0, arrow)), prefix)) {
    error = "the packet start before => must be hexadecimal pairs";
    return false;
  }
  if (!KnownFunction(name, context, error)) return false;
  // The 2 skips the arrow's own characters. With nothing after the arrow the reply is empty text.
  run = SetReply(name, prefix, ParseReply(Trim(rest.substr(arrow + 2))));
  return true;
}

bool BuildReplyAccount(const std::string& argument, const Context& context, Run& run, std::string& error) {
  const auto [written, rest] = Split(argument);
  const std::string name = HostName(written);
  // Only the account is split off, so the reply may contain spaces, and leaving it out gives an
  // empty text.
  const auto [account, reply] = Split(rest);
  int64_t n = 0;
  if (name.empty() || !ParseInteger(account, INT64_MIN, INT64_MAX, n)) {
    error = "expected <name> <account> <reply>";
    return false;
  }
  if (!KnownFunction(name, context, error)) return false;
  // This is a prefix rule like that of reply-when, with the start of the packet made from the
  // account number instead of written in hexadecimal.
  run = SetReply(name, AccountPacket(n), ParseReply(reply));
  return true;
}

bool BuildDefaultReply(const std::string& argument, const Context&, Run& run, std::string&) {
  // Parsed once at load time; the closure keeps its own copy. An argument left out means an empty
  // text, not null.
  const ScriptedReply reply = ParseReply(argument);
  run = [reply](Runner& r, std::string&) {
    r.host.SetDefaultReply(reply);
    return true;
  };
  return true;
}

// answer <function> [leading arguments]: <reply>, for `function` when the
// step names it (the reply-<list> steps), else for the first word.
bool BuildAnswerFor(const HostFunction* function, const std::string& argument, const Context& context, Run& run,
                    std::string& error) {
  std::vector<Word> words;
  if (!SplitWords(argument, {.separators = true}, words, error)) return false;
  size_t at = 0;
  if (!function) {
    if (words.empty() || words[0].separator) {
      error = "expected <function> [arguments]: <reply>";
      return false;
    }
    const std::string name = HostName(words[0].text);
    if (!KnownFunction(name, context, error)) return false;
    function = FindHostFunction(name);
    if (!function) {
      error = "answer needs a function of the catalogue; reply sets any other function's reply";
      return false;
    }
    at = 1;
  }
  size_t colon = at;
  while (colon < words.size() && words[colon].separator != ':') ++colon;
  if (colon == words.size()) {
    error = "expected [arguments]: <reply>, with a colon before the reply; " + std::string(function->name) +
            " takes " + ReplyForm(*function);
    return false;
  }
  // The leading arguments: the reply answers the calls whose packet begins with them.
  const std::vector<std::pair<std::string, WireKind>> shape = ArgumentShape(function);
  PacketWriter prefix;
  prefix.Reset();
  for (size_t i = at; i < colon; ++i) {
    const size_t item = i - at;
    if (item >= shape.size() || words[i].separator) {
      error = std::string(function->name) + " has " + std::to_string(shape.size()) + " arguments before its reply";
      return false;
    }
    PacketValue v;
    if (shape[item].second == WireKind::kMemRef) {
      error = shape[item].first + " is passed by reference: a reply cannot depend on it";
      return false;
    }
    if (!ParseValue(shape[item].second, words[i], v, error)) {
      error = shape[item].first + ": " + error;
      return false;
    }
    WritePacketValue(prefix, v);
  }
  ScriptedReply reply;
  if (!EncodeReply(*function, std::vector<Word>(words.begin() + colon + 1, words.end()), reply, error)) return false;
  run = SetReply(function->name, prefix.GetPacket(), reply);
  return true;
}

bool BuildAnswer(const std::string& argument, const Context& context, Run& run, std::string& error) {
  return BuildAnswerFor(nullptr, argument, context, run, error);
}

// reply-friends and the other list steps: answer for one function.
template <int Slot>
bool BuildListReply(const std::string& argument, const Context& context, Run& run, std::string& error) {
  return BuildAnswerFor(&HostFunctionAt(Slot), argument, context, run, error);
}

bool BuildPrintCalls(const std::string& argument, const Context&, Run& run, std::string& error) {
  // Unknown words fall through to raw here; the test below rejects them before `p` is used.
  const Printing p = argument == "on" ? Printing::kOn : argument == "off" ? Printing::kOff : Printing::kRaw;
  if (argument != "on" && argument != "off" && argument != "raw") {
    error = "expected on, off or raw";
    return false;
  }
  run = [p](Runner& r, std::string&) {
    r.SetPrinting(p);
    return true;
  };
  return true;
}

bool BuildCalls(const std::string& argument, const Context&, Run& run, std::string& error) {
  run = [](Runner& r, std::string&) {
    const std::vector<DecodedCall> calls = r.log.From(r.printed);
    // Advances by the number of calls copied, not to the current log size, so a call logged in
    // between is left for the next calls step. With `printed` at 3 and 5 calls logged, two are
    // shown and it becomes 5. The expectations' window is not affected.
    r.printed += calls.size();
    Line("[%6lu ms] host: %u calls", Elapsed(), static_cast<unsigned>(calls.size()));
    for (const DecodedCall& call : calls) Runner::PrintCall(call, true);
    return true;
  };
  return NoArgument(argument, error);
}

bool BuildForgetCalls(const std::string& argument, const Context& context, Run& run, std::string& error) {
  // Copied out of the context, which is local to LoadScenario and no longer exists when the step
  // runs.
  const int line = context.line;
  run = [line](Runner& r, std::string&) {
    // Nothing is deleted: the window moves to the end of the log, and expectations look only at
    // the calls from there on.
    r.window = r.log.Size();
    r.window_line = line;
    return true;
  };
  return NoArgument(argument, error);
}

bool BuildExpectWithin(const std::string& argument, const Context&, Run& run, std::string& error) {
  int64_t ms = 0;
  // The limit holds for later expect-call and expect-barrier steps until it is set again. The
  // counting expectations do not wait, so it has no effect on them.
  if (!ParseInteger(argument, 0, 3600 * 1000, ms)) {
    error = "expected a number of milliseconds";
    return false;
  }
  run = [ms](Runner& r, std::string&) {
    r.within_ms = static_cast<unsigned long>(ms);
    return true;
  };
  return true;
}

bool BuildExpectCall(const std::string& argument, const Context& context, Run& run, std::string& error) {
  std::string name;
  std::vector<Wanted> wanted;
  if (!FunctionAndFields(argument, context, false, name, wanted, nullptr, error)) return false;
  run = [name, wanted](Runner& r, std::string& why) {
    int number = 0;
    // Notes each call's number while testing it, which is how the success line can name the call.
    const auto match = [&](const DecodedCall& c) {
      number = c.number;
      return CallMatches(c, name, wanted);
    };
    ExtendGuardedStep(r.within_ms);
    // Calls already in the window count as well as those still to come. A match is not used up, so
    // two equal expect-call steps can be met by the same call.
    if (!r.log.WaitFor(r.window, match, r.within_ms)) {
      why = "no such call " + WindowText(r) + " (waited " + std::to_string(r.within_ms) + " ms)" +
            Seen(r, name, wanted);
      return false;
    }
    ++r.expectations;
    Line("[%6lu ms] host: %s%s: call #%d, as expected", Elapsed(), name.c_str(), FieldsText(wanted).c_str(), number);
    return true;
  };
  return true;
}

// The calls from the window on that match, for the counting expectations.
std::vector<DecodedCall> Matching(const Runner& r, const std::string& name, const std::vector<Wanted>& wanted) {
  std::vector<DecodedCall> out;
  for (const DecodedCall& call : r.log.From(r.window)) {
    if (CallMatches(call, name, wanted)) out.push_back(call);
  }
  return out;
}

// Judges only the calls made so far; a wait step before it gives the plug-in's threads time to
// make an unwanted one.
bool BuildExpectNoCall(const std::string& argument, const Context& context, Run& run, std::string& error) {
  std::string name;
  std::vector<Wanted> wanted;
  if (!FunctionAndFields(argument, context, true, name, wanted, nullptr, error)) return false;
  run = [name, wanted](Runner& r, std::string& why) {
    const std::vector<DecodedCall> calls = Matching(r, name, wanted);
    if (!calls.empty()) {
      why = std::to_string(calls.size()) + (calls.size() == 1 ? " such call " : " such calls ") + WindowText(r) + ":";
      for (size_t i = 0; i < calls.size() && i < 10; ++i) why += "\n           seen " + CallText(calls[i]);
      return false;
    }
    ++r.expectations;
    Line("[%6lu ms] host: no call of %s%s, as expected", Elapsed(), name == "*" ? "any function" : name.c_str(),
         FieldsText(wanted).c_str());
    return true;
  };
  return true;
}

bool BuildExpectCalls(const std::string& argument, const Context& context, Run& run, std::string& error) {
  std::string name;
  std::vector<Wanted> wanted;
  std::vector<Word> count;
  if (!FunctionAndFields(argument, context, true, name, wanted, &count, error)) return false;
  int64_t expected = 0;
  // The first element exists because FunctionAndFields fails when the count is missing. Zero is
  // allowed and asks the same as expect-no-call.
  if (!ParseInteger(count[0].text, 0, INT32_MAX, expected)) {
    error = "expected <function> <number of calls> [field=value ...], not " + BareOrQuoted(count[0].text);
    return false;
  }
  run = [name, wanted, expected](Runner& r, std::string& why) {
    const std::vector<DecodedCall> calls = Matching(r, name, wanted);
    if (static_cast<int64_t>(calls.size()) != expected) {
      why = std::to_string(calls.size()) + (calls.size() == 1 ? " call made " : " calls made ") + WindowText(r);
      // With no match, the near misses explain more than the number 0. The star is left out
      // because Seen compares names literally and would report on a function called *.
      if (calls.empty() && name != "*") why += Seen(r, name, wanted);
      for (size_t i = 0; i < calls.size() && i < 10; ++i) why += "\n           seen " + CallText(calls[i]);
      return false;
    }
    ++r.expectations;
    Line("[%6lu ms] host: %d %s of %s%s, as expected", Elapsed(), static_cast<int>(expected),
         expected == 1 ? "call" : "calls", name == "*" ? "any function" : name.c_str(), FieldsText(wanted).c_str());
    return true;
  };
  return true;
}

bool BuildStepTimeout(const std::string& argument, const Context&, Run& run, std::string& error) {
  int64_t ms = 0;
  if (!ParseInteger(argument, 0, 24 * 3600 * 1000, ms)) {
    error = "expected a number of milliseconds (0: no limit)";
    return false;
  }
  // Takes effect from the next step: the guard of this one was started with the old value.
  run = [ms](Runner& r, std::string&) {
    r.step_timeout_ms = static_cast<unsigned long>(ms);
    return true;
  };
  return true;
}

std::string BarrierText(const BarrierLine& line) {
  return "call #" + std::to_string(line.call) + " 输出日志 text=" + QuotedText(line.text);
}

// expect-barrier <entry>|* [reason=<text>|reason~=<text>]: the shell's
// barrier stopped an exception in that entry; the line is taken, so that it
// does not fail the scenario.
bool BuildExpectBarrier(const std::string& argument, const Context&, Run& run, std::string& error) {
  std::vector<Word> words;
  if (!SplitWords(argument, {.pairs = true}, words, error)) return false;
  const std::string form = "expected <entry>|* [reason=<text>|reason~=<text>]";
  if (words.empty() || words[0].pair() || words.size() > 2 || (words.size() == 2 && words[1].name != "reason")) {
    error = form;
    return false;
  }
  const std::string entry = words[0].text;
  const std::vector<std::string>& entries = BarrierEntries();
  if (entry != "*" && std::find(entries.begin(), entries.end(), entry) == entries.end()) {
    const std::string close = ClosestWord(entry, entries);
    std::string all;
    for (const std::string& e : entries) all += " " + e;
    error = "no entry " + entry + (close.empty() ? "" : " (did you mean " + close + "?)") +
            "; the barrier's entries:" + all;
    return false;
  }
  const bool has_reason = words.size() == 2;
  const std::string reason = has_reason ? words[1].text : "";
  const bool contains = has_reason && words[1].contains;
  const std::string shown = (entry == "*" ? "any entry" : entry) +
                            (has_reason ? std::string(contains ? " reason~=" : " reason=") + BareOrQuoted(reason) : "");
  run = [entry, reason, has_reason, contains, shown](Runner& r, std::string& why) {
    const auto match = [&](const BarrierLine& line) {
      if (line.killed || (entry != "*" && line.entry != entry)) return false;
      if (!has_reason) return true;
      return contains ? line.reason.find(reason) != std::string::npos : line.reason == reason;
    };
    ExtendGuardedStep(r.within_ms);
    BarrierLine taken;
    if (!r.TakeBarrierLine(match, r.within_ms, taken)) {
      why = "no barrier line of " + shown + " (waited " + std::to_string(r.within_ms) + " ms)";
      for (const BarrierLine& line : r.BarrierLines()) {
        why += "\n           seen " + BarrierText(line) + (line.expected ? " (taken by an earlier expect-barrier)" : "");
      }
      return false;
    }
    ++r.expectations;
    Line("[%6lu ms] host: barrier line of %s: call #%d, as expected", Elapsed(), shown.c_str(), taken.call);
    return true;
  };
  return true;
}

// expect-worker-killed: the shell ended the plug-in's worker by force, since
// it had not left two seconds after its stop (at a disable); the line is
// taken, so that it does not fail the scenario.
bool BuildExpectWorkerKilled(const std::string& argument, const Context&, Run& run, std::string& error) {
  if (!argument.empty()) {
    error = "takes nothing";
    return false;
  }
  run = [](Runner& r, std::string& why) {
    ExtendGuardedStep(r.within_ms);
    BarrierLine taken;
    if (!r.TakeBarrierLine([](const BarrierLine& line) { return line.killed; }, r.within_ms, taken)) {
      why = "the worker was not ended by force (no line " + QuotedText(kWorkerKilledLine) + " in " +
            std::to_string(r.within_ms) + " ms)";
      return false;
    }
    ++r.expectations;
    Line("[%6lu ms] host: the worker was ended by force: call #%d, as expected", Elapsed(), taken.call);
    return true;
  };
  return true;
}

// A row that leaves out the third value is a step that only sets up, prints or checks the host
// side.
struct StepKind {
  const char* name;
  Build build;
  // The step calls the plug-in or lets its threads run: a barrier line that
  // no expect-barrier took fails the scenario before such a step.
  bool drives_plugin = false;
};

constexpr StepKind kSteps[] = {
    {"load", BuildLoad, true},
    {"init", BuildInit, true},
    {"enable", BuildEnable, true},
    {"disable", BuildDisable, true},
    {"unload", BuildUnload, true},
    {"menu", BuildMenu, true},
    {"free", BuildFree, true},
    {"wait", BuildWait, true},
    {"push", BuildRawPush, true},
    {"table", BuildTable},
    {"offer", BuildOffer},
    {"withdraw", BuildWithdraw},
    {"table-text", BuildTableText},
    {"table-real", BuildTableReal},
    {"reply", BuildReply},
    {"reply-text", BuildReplyText},
    {"reply-when", BuildReplyWhen},
    {"reply-account", BuildReplyAccount},
    {"default-reply", BuildDefaultReply},
    {"answer", BuildAnswer},
    {"reply-friends", BuildListReply<34>},
    {"reply-groups", BuildListReply<35>},
    {"reply-members", BuildListReply<19>},
    {"reply-member", BuildListReply<41>},
    {"reply-group-info", BuildListReply<52>},
    {"reply-friend-requests", BuildListReply<62>},
    {"reply-feeds", BuildListReply<65>},
    {"reply-admins", BuildListReply<36>},
    {"reply-abnormal-members", BuildListReply<18>},
    {"print-calls", BuildPrintCalls},
    {"calls", BuildCalls},
    {"forget-calls", BuildForgetCalls},
    {"expect-call", BuildExpectCall},
    {"expect-no-call", BuildExpectNoCall},
    {"expect-calls", BuildExpectCalls},
    {"expect-within", BuildExpectWithin},
    {"expect-barrier", BuildExpectBarrier},
    {"expect-worker-killed", BuildExpectWorkerKilled},
    {"step-timeout", BuildStepTimeout},
};

bool BuildStep(Step& step, const Context& context, std::string& error) {
  if (const PushStep* kind = FindPushStep(step.command)) return BuildFieldPush(*kind, step.argument, step.run, error);
  for (const StepKind& s : kSteps) {
    if (step.command == s.name) return s.build(step.argument, context, step.run, error);
  }
  std::vector<std::string> names;
  for (const StepKind& s : kSteps) names.emplace_back(s.name);
  for (const PushStep& kind : PushSteps()) names.emplace_back(kind.step);
  const std::string close = ClosestWord(step.command, names);
  error = "unknown step " + step.command + (close.empty() ? " (" + HostsimDocs() + " lists the steps)" : " (did you mean " + close + "?)");
  return false;
}

// Gives for example "demo.txt:12: wait 300", with no trailing space for a step without an
// argument.
std::string StepText(const std::string& file, const Step& step) {
  return file + ":" + std::to_string(step.line) + ": " + step.command + (step.argument.empty() ? "" : " ") +
         step.argument;
}

}  // namespace

// Replaces the steps of `scenario` but appends to `errors`, so pass an empty list: an older entry
// would make the result false.
bool LoadScenario(const std::string& text, const std::string& file, Scenario& scenario,
                  std::vector<std::string>& errors) {
  scenario.file = file;
  scenario.steps.clear();
  size_t pos = 0;
  int line_no = 0;
  // The <= lets text without a final newline, and empty text, end cleanly. For "a\nb" of size 3,
  // `pos` goes 0, 2, 4 and the loop stops; after a final newline one more, empty line is read and
  // skipped.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(pos, end - pos));
    // Counted before blank lines and comments are skipped, so the numbers agree with the file.
    ++line_no;
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    Step step;
    std::tie(step.command, step.argument) = Split(line);
    step.line = line_no;
    scenario.steps.push_back(step);
  }
  Context context;
  // Needs a pass of its own before any step is built, because KnownFunction checks names against
  // this set.
  for (const Step& step : scenario.steps) {
    if (step.command == "offer") context.offered.insert(HostName(Split(step.argument).first));
  }
  // Goes on after a failure, so that one load reports the mistakes of all the steps.
  for (Step& step : scenario.steps) {
    std::string error;
    context.line = step.line;
    if (!BuildStep(step, context, error)) errors.push_back(StepText(file, step) + ": " + error);
  }
  return errors.empty();
}

namespace {

// Steps that call the plug-in or let its threads run (the pushes and the
// steps the table marks). A barrier line that no expect-barrier took fails the
// scenario before one of them, and at the end: the expectations right after
// the step it came in may take it.
bool DrivesPlugin(const std::string& command) {
  for (const StepKind& s : kSteps) {
    if (command == s.name) return s.drives_plugin;
  }
  return FindPushStep(command) != nullptr;
}

// "2 expectations met, 5 host calls". Safe on any thread at any time (no
// lock: a thread stuck or faulted in the middle of a call may hold one).
std::string Tally(const Runner& r) {
  const int met = r.expectations.load();
  const size_t calls = r.calls.load();
  return std::to_string(met) + (met == 1 ? " expectation met, " : " expectations met, ") + std::to_string(calls) +
         (calls == 1 ? " host call" : " host calls");
}

// An index equal to the number of steps stands for the end, when the runner is finished. This is
// the short form; StepLocation gives the whole step text.
std::string AtStep(const Scenario& scenario, size_t index) {
  if (index >= scenario.steps.size()) return "at the end of " + scenario.file;
  const Step& step = scenario.steps[index];
  return "at " + scenario.file + ":" + std::to_string(step.line) + " (" + step.command + ")";
}

std::string StepLocation(const Scenario& scenario, size_t index) {
  if (index >= scenario.steps.size()) return "at the end of " + scenario.file + " (_卸载, then unloading the plug-in)";
  return StepText(scenario.file, scenario.steps[index]);
}

// The first barrier line no expect-barrier took, if any.
bool UnexpectedBarrier(const Runner& r, BarrierLine& found) {
  // `found` is a copy and is left alone when the result is false.
  for (const BarrierLine& line : r.BarrierLines()) {
    if (!line.expected) {
      found = line;
      return true;
    }
  }
  return false;
}

}  // namespace

int RunScenario(const Scenario& scenario, const RunOptions& options) {
  Runner runner(options);
  const size_t total = scenario.steps.size();
  SetGuardTally([&runner] { return Tally(runner); });
  // A thread of the plug-in may still fault after the run has ended: its
  // report then shows the final tally, not one read from a runner gone.
  struct FreezeTally {
    const Runner& runner;
    ~FreezeTally() {
      try {
        SetGuardTally([tally = Tally(runner)] { return tally; });
      } catch (...) {
        SetGuardTally(nullptr);
      }
    }
  } freeze{runner};
  std::string why;
  if (!options.dll.empty()) {
    BeginGuardedStep({"while loading " + options.dll + " (before the first step)", "before the first step", true, 0,
                      total},
                     runner.step_timeout_ms);
    const bool loaded = runner.Load(options.dll, why);
    EndGuardedStep();
    if (!loaded) {
      Line("hostsim: %s", why.c_str());
      Line("hostsim: nothing ran: the plug-in could not be loaded");
      return 2;
    }
  }
  size_t failed = total + 1;  // the index of the step that failed (total: the end)
  size_t passed = 0;
  BarrierLine barrier;
  bool barrier_failed = false;
  for (size_t i = 0; i < total; ++i) {
    const Step& step = scenario.steps[i];
    if (DrivesPlugin(step.command) && UnexpectedBarrier(runner, barrier)) {
      barrier_failed = true;
      break;
    }
    runner.step = i;
    BeginGuardedStep({StepText(scenario.file, step), AtStep(scenario, i), true, passed, total}, runner.step_timeout_ms);
    const bool ok = step.run(runner, why);
    EndGuardedStep();
    if (!ok) {
      failed = i;
      break;
    }
    ++passed;
  }
  if (failed < total) Line("hostsim: %s: %s", StepText(scenario.file, scenario.steps[failed]).c_str(), why.c_str());
  runner.step = total;
  BeginGuardedStep({StepLocation(scenario, total), AtStep(scenario, total), true, passed, total},
                   runner.step_timeout_ms);
  runner.Finish();
  EndGuardedStep();
  if (failed > total && (barrier_failed || UnexpectedBarrier(runner, barrier))) {
    failed = barrier.step;
    passed = std::min(passed, barrier.step);
    const std::string step = barrier.killed ? "expect-worker-killed" : "expect-barrier " + barrier.entry;
    const std::string accept = failed < total ? "an " + step + " after the step accepts it"
                                              : "the end has no step after it: end with unload, then " + step;
    if (barrier.killed) {
      Line("hostsim: %s: the plug-in's worker had not left 2 s after its stop and was ended by force: %s; %s",
           StepLocation(scenario, failed).c_str(), BarrierText(barrier).c_str(), accept.c_str());
    } else {
      Line("hostsim: %s: the plug-in's barrier stopped an exception in %s (%s): %s; %s",
           StepLocation(scenario, failed).c_str(), barrier.entry.c_str(), barrier.reason.c_str(),
           BarrierText(barrier).c_str(), accept.c_str());
    }
  }
  if (failed <= total) {
    Line("hostsim: FAILED %s: %u of %u steps passed, %s", AtStep(scenario, failed).c_str(),
         static_cast<unsigned>(passed), static_cast<unsigned>(total), Tally(runner).c_str());
    return 1;
  }
  Line("hostsim: passed: %u steps, %s", static_cast<unsigned>(passed), Tally(runner).c_str());
  return 0;
}

}  // namespace hostsim
