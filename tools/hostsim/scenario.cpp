#include "scenario.h"

#include <windows.h>

#include <cstdlib>

#include "console.h"
#include "plugin_host.h"

namespace hostsim {

const char kDefaultScenario[] =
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

// The host's table callback; an empty table until the host side grows.
const char* HostTableCallback() {
  Line("[%6lu ms] host: the plug-in asks for the host function table", Elapsed());
  return "";
}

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
    const size_t space = line.find_first_of(" \t");
    Step step;
    step.command = line.substr(0, space);
    step.argument = space == std::string::npos ? "" : Trim(line.substr(space));
    step.line = line_no;
    steps.push_back(step);
  }
  return steps;
}

bool RunScenario(const std::string& dll_path, const std::vector<Step>& steps) {
  PluginHost plugin(dll_path);
  if (!plugin.ok()) {
    Line("hostsim: %s", plugin.error().c_str());
    return false;
  }
  Line("[%6lu ms] loaded %s", Elapsed(), dll_path.c_str());
  for (const Step& step : steps) {
    const std::string& c = step.command;
    if (c == "init") {
      Line("[%6lu ms] host: Init_Vora", Elapsed());
      const char* identity = plugin.Init(HostTableCallback);
      Line("[%6lu ms] host: identity text of %u characters", Elapsed(),
           static_cast<unsigned>(identity ? strlen(identity) : 0));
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
      Sleep(static_cast<DWORD>(strtoul(step.argument.c_str(), nullptr, 10)));
    } else if (c == "push") {
      const size_t space = step.argument.find(' ');
      const std::string kind = step.argument.substr(0, space);
      const std::string hex = space == std::string::npos ? "" : Trim(step.argument.substr(space));
      if (!plugin.Push(kind, hex.c_str())) {
        Line("hostsim: line %d: unknown push kind %s", step.line, kind.c_str());
        return false;
      }
      Line("[%6lu ms] host: pushed %s (%u bytes)", Elapsed(), kind.c_str(), static_cast<unsigned>((hex.size() + 1) / 3));
    } else if (c == "free") {
      plugin.Free();
      Line("[%6lu ms] host: library unloaded", Elapsed());
    } else {
      Line("hostsim: line %d: unknown step %s", step.line, c.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace hostsim
