// The simulator's guard against a broken plug-in. A fault anywhere in the
// process (an access violation, a stack overflow, an illegal instruction, on
// any thread: the step's own or one the plug-in started) and a step that does
// not end within its limit are reported as the step they came in, followed by
// the run's summary line, and the process ends with its own exit code. Neither
// lets the run go on: after a fault the plug-in's state (maybe the heap) is
// broken, and a step that does not end holds the simulator's thread inside
// the plug-in.
//
// The report is written by a thread of the guard's own, with a stack of its
// own: the thread that faulted may have no stack left (an overflow), and only
// hands the fault over. Every thread of the process also gets a stack reserve
// for handling an overflow (SetThreadStackGuarantee), the plug-in's included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace hostsim {

// Exit codes beside 0 (passed), 1 (failed; a step that outlasts its limit
// too) and 2 (nothing ran). 3 is left out: the C runtime's abort(), in a
// plug-in that calls it, ends the process with 3 and no summary.
constexpr int kExitPluginCrashed = 4;

// Sets the guard up; first thing in main, before any plug-in is loaded.
void InstallGuard();

// What a report says of the step under way.
struct GuardedStep {
  std::string location;  // "crash.txt:4: push-group-message text=null", "while loading x.dll"
  std::string at;        // "at crash.txt:4 (push-group-message)", "before the first step"
  bool counted = false;  // the summary counts steps: passed of total, then the tally
  size_t passed = 0;
  size_t total = 0;
};

// The end of the summary line ("2 expectations met, 5 host calls"). It is
// called on the guard's thread while the others run (or are stuck): it may
// only read what is safe to read at any time.
void SetGuardTally(std::function<std::string()> tally);

// A step begins: the reports name it from now on. `limit_ms` is how long it
// may take (0: no limit).
void BeginGuardedStep(GuardedStep step, unsigned long limit_ms);
// The step waits this long of its own accord (wait, expect-call): its limit
// grows by it.
void ExtendGuardedStep(unsigned long ms);
// The step has ended: no limit runs until the next one begins.
void EndGuardedStep();

// While one lives, the simulator's thread is inside this entry of the plug-in
// (a GBK text: "_推送群聊消息", "LoadLibrary"); the reports say so.
// `loader`: the entry is the library's DllMain, run by LoadLibrary or
// FreeLibrary. The loader may stop a fault there by itself (the load then
// fails, or the unload seems fine): a fault seen there is kept for
// ReportLoaderFault.
class InPlugin {
 public:
  explicit InPlugin(const char* entry, bool loader = false);
  ~InPlugin();
  InPlugin(const InPlugin&) = delete;
  InPlugin& operator=(const InPlugin&) = delete;

 private:
  const char* outer_;
  bool loader_;
};

// After LoadLibrary or FreeLibrary, still in the InPlugin of the loader: a
// fault the loader stopped is reported (and the process ended) when the load
// failed or the fault lay in the plug-in's own image. One the system met and
// handled inside its own code (a probe of memory) is let go.
void ReportLoaderFault(bool load_failed, uintptr_t image_base, size_t image_size);

// The plug-in's DLL file, before it is loaded: a fault in its image is named
// with the source file and line its debug information gives (source_lines.h),
// or with the command that finds them (which names the file `as_named`, the
// way the user named it).
void NotePluginFile(const std::string& full, const std::string& as_named);

// The text of an exception code ("access violation", "stack overflow", ...),
// and where an address lies ("Broken.dll+0x1A2B", "0x00000000, in no module";
// in the plug-in's image also "Broken.dll+0x1A2B, broken.cpp:49").
std::string FaultName(unsigned long code, unsigned long access, unsigned long address_accessed, bool has_access);
std::string PlaceOf(const void* address);

}  // namespace hostsim
