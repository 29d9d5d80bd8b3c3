// Runs of hostsim.exe as a user makes them: a scenario file (UTF-8) beside a
// copy of the plug-in, the output read back as UTF-8.
#pragma once

#include <string>

#include "test_support.h"

namespace test {

// The GBK text the tests write (compiled as GBK) as the UTF-8 a user's file
// and hostsim's output hold.
inline std::string Utf8(const std::string& gbk) {
  std::wstring wide(gbk.size(), L'\0');
  wide.resize(MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), wide.data(),
                                  static_cast<int>(wide.size())));
  std::string out(wide.size() * 3, '\0');
  out.resize(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(),
                                 static_cast<int>(out.size()), nullptr, nullptr));
  return out;
}

// hostsim_probe.dll, the test plug-in built beside the tests.
inline std::string ProbeDllPath() { return ProgramFolder() + "\\hostsim_probe.dll"; }

// Writes the scenario (UTF-8) into the folder and runs hostsim.exe on it with
// the plug-in at `dll`.
inline HostsimRun RunScenarioFile(const TempFolder& folder, const std::string& dll, const std::string& utf8,
                                  const std::string& options = "") {
  const std::string scenario = folder.File("scenario.txt");
  WriteFileBytes(scenario, utf8);
  return RunHostsim("\"" + dll + "\" --scenario \"" + scenario + "\"" + (options.empty() ? "" : " " + options),
                    folder.File("out.txt"));
}

// The same with the scenario written in GBK, as the tests' literals are.
inline HostsimRun RunScenario(const TempFolder& folder, const std::string& dll, const std::string& gbk,
                              const std::string& options = "") {
  return RunScenarioFile(folder, dll, Utf8(gbk), options);
}

inline int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace test
