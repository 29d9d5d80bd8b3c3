// hostsim: a stand-in for the host framework. It loads a plug-in library and
// drives it through a scenario, printing what happens.
//
//   hostsim <plugin.dll> [--scenario file]
//   hostsim <plugin.dll> --demo [demo options, see demo.h]
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "console.h"
#include "demo.h"
#include "scenario.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    hostsim::Line("usage: hostsim <plugin.dll> [--scenario file]\n"
                  "       hostsim <plugin.dll> --demo [--accounts file.json] [--allow 10001,10003]\n"
                  "                                   [--start-delay s] [--interval s] [--passes n]");
    return 2;
  }
  const std::string dll = argv[1];
  if (argc > 2 && std::string(argv[2]) == "--demo") {
    hostsim::DemoOptions options;
    std::string error;
    if (!hostsim::ParseDemoOptions(argc, argv, 3, options, error)) {
      hostsim::Line("hostsim: %s", error.c_str());
      return 2;
    }
    return hostsim::RunDemo(dll, options);
  }
  std::string text = hostsim::kDefaultScenario;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--scenario" && i + 1 < argc) {
      std::ifstream in(argv[++i], std::ios::binary);
      if (!in) {
        hostsim::Line("hostsim: cannot read %s", argv[i]);
        return 2;
      }
      std::stringstream buffer;
      buffer << in.rdbuf();
      text = hostsim::Utf8ToGbk(buffer.str());
    } else {
      hostsim::Line("hostsim: unknown option %s", arg.c_str());
      return 2;
    }
  }
  return hostsim::RunScenario(dll, hostsim::ParseScenario(text)) ? 0 : 1;
}
