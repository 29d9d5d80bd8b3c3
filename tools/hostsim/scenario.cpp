#include "scenario.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "base/gbk_text.h"
#include "bridge/hex_text.h"
#include "console.h"
#include "plugin_host.h"
#include "simulated_host.h"

namespace hostsim {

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

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The first word of `text` and the rest after it, trimmed.
std::pair<std::string, std::string> Split(const std::string& text) {
  const size_t space = text.find_first_of(" \t");
  if (space == std::string::npos) return {text, {}};
  return {text.substr(0, space), Trim(text.substr(space))};
}

// A whole decimal number and nothing else: a step whose number is mistyped
// fails rather than running with 0.
bool ParseCount(const std::string& text, unsigned long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  value = strtoul(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

ScriptedReply ParseReply(const std::string& text) {
  return text == "<null>" ? ScriptedReply::Null() : ScriptedReply::Text(text);
}

// At most `limit` bytes of a GBK text, in whole characters.
std::string CutGbk(const std::string& text, size_t limit) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t step = GbkCharLength(text, end);
    if (end + step > limit) break;
    end += step;
  }
  return text.substr(0, end);
}

// Hex, with the text it decodes to when that is printable (a JSON list, a
// nickname), for call lines people read.
std::string Shown(const ScriptedReply& reply) {
  if (reply.null) return "<null>";
  if (reply.text.empty()) return "(empty)";
  std::string shown = reply.text.size() > 120 ? CutGbk(reply.text, 117) + "..." : reply.text;
  const ByteBuffer bytes = HexTextToBytes(reply.text);
  bool printable = !bytes.empty();
  for (uint8_t b : bytes) printable = printable && (b >= 0x20 && b != 0x7F);
  if (printable) shown += " = \"" + std::string(bytes.begin(), bytes.end()) + "\"";
  return shown;
}

std::string ShownPacket(const HostCall& call) {
  std::string packet = call.packet.empty() ? "(empty)" : BytesToHexText(call.packet);
  if (call.by_address) packet = "by address, " + std::to_string(call.packet_length) + " bytes: " + packet;
  return packet;
}

void PrintIdentity(const char* identity) {
  const std::string text = identity ? identity : "";
  Line("[%6lu ms] host: Init_Vora returned an identity text of %u characters", Elapsed(),
       static_cast<unsigned>(text.size()));
  std::vector<std::pair<std::string, std::string>> entries;
  if (!ReadTextTable(HexTextToBytes(text), entries)) {
    Line("           the identity text is not a table of texts");
    return;
  }
  for (const auto& [key, value] : entries) Line("           %s = %s", key.c_str(), value.c_str());
}

void PrintTable(const SimulatedHost& host) {
  const std::vector<OfferedFunction> functions = host.Functions();
  int cdecl_count = 0;
  for (const OfferedFunction& f : functions) cdecl_count += f.convention == Convention::kCdecl;
  Line("[%6lu ms] host: function table of %u functions (%d cdecl, %d stdcall)", Elapsed(),
       static_cast<unsigned>(functions.size()), cdecl_count, static_cast<int>(functions.size()) - cdecl_count);
  for (const OfferedFunction& f : functions) {
    Line("           %-7s 0x%08lX  %s%s", ConventionName(f.convention), static_cast<unsigned long>(f.address),
         f.name.c_str(), f.by_address ? "  (by address)" : "");
  }
}

// Counts the calls of the whole run, for expect-calls.
class CallCounter {
 public:
  void Count(const std::string& name) {
    std::lock_guard lock(mutex_);
    ++counts_[name];
    ++total_;
  }
  int Of(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (name == "*") return total_;
    const auto it = counts_.find(name);
    return it == counts_.end() ? 0 : it->second;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> counts_;
  int total_ = 0;
};

}  // namespace

std::vector<Step> ParseScenario(const std::string& text) {
  std::vector<Step> steps;
  size_t pos = 0;
  int line_no = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(pos, end - pos));
    ++line_no;
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    Step step;
    std::tie(step.command, step.argument) = Split(line);
    step.line = line_no;
    steps.push_back(step);
  }
  return steps;
}

bool RunScenario(const std::string& dll_path, const std::vector<Step>& steps) {
  SimulatedHost host;
  CallCounter counter;
  bool print_calls = true;
  std::mutex print_mutex;  // print-calls may change while the worker calls
  host.SetTableObserver([](int functions) {
    Line("[%6lu ms] host: the plug-in asks for the function table (%d functions)", Elapsed(), functions);
  });
  host.SetCallObserver([&](const HostCall& call) {
    counter.Count(call.name);
    std::lock_guard lock(print_mutex);
    if (!print_calls) return;
    Line("[%6lu ms] plug-in calls %s (%s) with %s -> %s", Elapsed(), call.name.c_str(),
         ConventionName(call.convention), ShownPacket(call).c_str(), Shown(call.reply).c_str());
  });

  PluginHost plugin(dll_path);
  if (!plugin.ok()) {
    Line("hostsim: %s", plugin.error().c_str());
    return false;
  }
  Line("[%6lu ms] loaded %s", Elapsed(), dll_path.c_str());
  const auto fail = [](const Step& step, const std::string& why) {
    Line("hostsim: line %d: %s %s: %s", step.line, step.command.c_str(), step.argument.c_str(), why.c_str());
    return false;
  };
  for (const Step& step : steps) {
    const std::string& c = step.command;
    const auto [first, rest] = Split(step.argument);
    const bool calls_plugin =
        c == "init" || c == "enable" || c == "disable" || c == "unload" || c == "menu" || c == "push";
    if (calls_plugin && !plugin.loaded()) return fail(step, "the library is unloaded (free)");
    if (c == "init") {
      Line("[%6lu ms] host: Init_Vora", Elapsed());
      PrintIdentity(plugin.Init(reinterpret_cast<PluginHost::TableCallback>(SimulatedHost::TableCallbackAddress())));
    } else if (c == "enable") {
      const int32_t r = plugin.Enable();
      Line("[%6lu ms] host: _启用 returned %d", Elapsed(), r);
    } else if (c == "disable") {
      plugin.Disable();
      Line("[%6lu ms] host: _禁用 returned", Elapsed());
    } else if (c == "unload") {
      plugin.Unload();
      Line("[%6lu ms] host: _卸载 returned", Elapsed());
    } else if (c == "menu") {
      Line("[%6lu ms] host: _菜单", Elapsed());
      plugin.Menu();
      Line("[%6lu ms] host: _菜单 returned", Elapsed());
    } else if (c == "wait") {
      unsigned long ms = 0;
      if (!ParseCount(step.argument, ms)) return fail(step, "expected a number of milliseconds");
      Sleep(static_cast<DWORD>(ms));
    } else if (c == "push") {
      if (!plugin.Push(first, rest.c_str())) return fail(step, "unknown push kind");
      Line("[%6lu ms] host: pushed %s (%u bytes)", Elapsed(), first.c_str(),
           static_cast<unsigned>(HexTextToBytes(rest).size()));
    } else if (c == "free") {
      plugin.Free();
      Line("[%6lu ms] host: library unloaded", Elapsed());
    } else if (c == "table") {
      PrintTable(host);
    } else if (c == "offer") {
      Convention convention = Convention::kCdecl;
      bool by_address = false;
      for (std::string options = rest; !options.empty();) {
        const auto [word, more] = Split(options);
        if (word == "stdcall") {
          convention = Convention::kStdcall;
        } else if (word == "by-address") {
          by_address = true;
        } else if (word != "cdecl") {
          return fail(step, "unknown option " + word);
        }
        options = more;
      }
      if (first.empty()) return fail(step, "no function name");
      if (!host.Offer(first, convention, by_address)) return fail(step, "no entry left");
    } else if (c == "withdraw") {
      if (first == "*") {
        host.WithdrawAll();
      } else {
        host.Withdraw(first);
      }
    } else if (c == "table-text") {
      host.SetTableText(step.argument);
    } else if (c == "table-real") {
      host.ClearTableText();
    } else if (c == "reply") {
      if (first.empty()) return fail(step, "no function name");
      host.SetReply(first, ParseReply(rest));
    } else if (c == "reply-text") {
      if (first.empty()) return fail(step, "no function name");
      host.SetReply(first, ScriptedReply::Text(BytesToHexText(ByteBuffer(rest.begin(), rest.end()))));
    } else if (c == "reply-when") {
      const size_t arrow = rest.find("=>");
      if (first.empty() || arrow == std::string::npos) return fail(step, "expected <name> <hex> => <reply>");
      host.SetReplyWhen(first, HexTextToBytes(Trim(rest.substr(0, arrow))), ParseReply(Trim(rest.substr(arrow + 2))));
    } else if (c == "reply-account") {
      const auto [account, reply] = Split(rest);
      char* end = nullptr;
      const long long n = strtoll(account.c_str(), &end, 10);
      if (first.empty() || account.empty() || *end != '\0') return fail(step, "expected <name> <account> <reply>");
      host.SetReplyWhen(first, AccountPacket(n), ParseReply(reply));
    } else if (c == "default-reply") {
      host.SetDefaultReply(ParseReply(step.argument));
    } else if (c == "print-calls") {
      std::lock_guard lock(print_mutex);
      print_calls = step.argument != "off";
    } else if (c == "calls") {
      const std::vector<HostCall> calls = host.Calls();
      host.ClearCalls();
      Line("[%6lu ms] host: %u calls", Elapsed(), static_cast<unsigned>(calls.size()));
      for (const HostCall& call : calls) {
        Line("           %s (%s) signature %s, packet %s -> %s", call.name.c_str(), ConventionName(call.convention),
             call.signature.c_str(), ShownPacket(call).c_str(), Shown(call.reply).c_str());
      }
    } else if (c == "expect-calls") {
      unsigned long expected = 0;
      if (first.empty() || !ParseCount(rest, expected)) return fail(step, "expected <name> <number of calls>");
      const int made = counter.Of(first);
      if (static_cast<unsigned long>(made) != expected) return fail(step, std::to_string(made) + " calls made");
      Line("[%6lu ms] host: %d calls of %s, as expected", Elapsed(), made, first.c_str());
    } else {
      Line("hostsim: line %d: unknown step %s", step.line, c.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace hostsim
