#include "step_guard.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "console.h"
#include "source_lines.h"

namespace hostsim {
namespace {

// Room to handle a stack overflow in, kept on every thread: the filter below
// only hands the fault over, but the system's dispatching needs some too.
constexpr ULONG kOverflowReserve = 32 * 1024;
constexpr DWORD kGuardStack = 256 * 1024;

std::mutex g_mutex;  // the step and its limit; the guard's thread reads them
GuardedStep g_step;
bool g_limited = false;
ULONGLONG g_started = 0;
unsigned long g_limit_ms = 0;
unsigned long g_extra_ms = 0;
std::function<std::string()> g_tally;

std::atomic<const char*> g_entry{nullptr};  // the simulator's thread is in this entry
DWORD g_simulator_thread = 0;
char g_program[MAX_PATH] = "hostsim.exe";  // the program's file name, found before any fault
DWORD g_guard_thread = 0;
HANDLE g_wake = nullptr;  // a fault came, or the step changed

std::mutex g_file_mutex;
std::string g_plugin_file;        // NotePluginFile's: the file read
std::string g_plugin_file_named;  // and the file as the user named it

std::atomic<bool> g_in_loader{false};
// A fault met in a DllMain, as the first sight of it showed it.
LONG g_loader_faulted = 0;
EXCEPTION_RECORD g_loader_fault;
char g_loader_place[256];  // named at once: FreeLibrary unmaps the module
// Where its source line is looked up once the loader is done: reading the
// files in the handler could wait for a lock the faulting thread holds.
struct SourceQuery {
  bool wanted = false;  // the address is in a module that exports
  uint32_t rva = 0;
  uint32_t image_size = 0;
  uint32_t time_stamp = 0;
};
SourceQuery g_loader_source;
std::string g_loader_report;  // the place with its source, as reported

// The module and offset of `address`; `source` says whether, and how, its
// source line can be looked up (SourceOf).
std::string ModulePlace(const void* address, SourceQuery* source);
std::string SourceOf(const SourceQuery& query);

// The fault, as the thread that met it hands it over.
LONG g_faulted = 0;
struct Fault {
  DWORD code = 0;
  const void* address = nullptr;
  DWORD parameters = 0;
  ULONG_PTR information[2] = {};
  DWORD thread = 0;
  const char* entry = nullptr;
  const char* place = nullptr;  // where, when it was named as it came
} g_fault;

void ReserveOverflowStack() {
  ULONG size = kOverflowReserve;
  SetThreadStackGuarantee(&size);
}

// Every thread of the process, the plug-in's too, gets the reserve as it
// starts: the executable's TLS callbacks run on each new thread.
void NTAPI OnThreadStart(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_ATTACH) ReserveOverflowStack();
}

[[noreturn]] void HandOver(const EXCEPTION_RECORD* record, const char* place = nullptr) {
  if (GetCurrentThreadId() == g_guard_thread) {
    // The guard itself faulted while reporting: nothing is left to report with.
    TerminateProcess(GetCurrentProcess(), kExitPluginCrashed);
  }
  if (InterlockedCompareExchange(&g_faulted, 1, 0) == 0) {
    g_fault.code = record->ExceptionCode;
    g_fault.address = record->ExceptionAddress;
    g_fault.parameters = record->NumberParameters;
    for (DWORD i = 0; i < 2 && i < record->NumberParameters; ++i) g_fault.information[i] = record->ExceptionInformation[i];
    g_fault.thread = GetCurrentThreadId();
    g_fault.entry = g_entry.load();
    g_fault.place = place;
    SetEvent(g_wake);
  }
  // The guard's thread reports and ends the process; this one stays put.
  for (;;) Sleep(INFINITE);
}

LONG WINAPI OnUnhandledFault(EXCEPTION_POINTERS* pointers) { HandOver(pointers->ExceptionRecord); }

// A stack overflow is taken at first sight, before any frame's handler runs
// on the little stack that is left.
LONG WINAPI OnFirstChance(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if (record->ExceptionCode == EXCEPTION_STACK_OVERFLOW) HandOver(record);
  const bool fault = record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION ||
                     record->ExceptionCode == EXCEPTION_ILLEGAL_INSTRUCTION ||
                     record->ExceptionCode == EXCEPTION_PRIV_INSTRUCTION ||
                     record->ExceptionCode == EXCEPTION_INT_DIVIDE_BY_ZERO ||
                     record->ExceptionCode == EXCEPTION_IN_PAGE_ERROR;
  if (fault && g_in_loader.load() && GetCurrentThreadId() == g_simulator_thread &&
      InterlockedCompareExchange(&g_loader_faulted, 1, 0) == 0) {
    g_loader_fault = *record;
    g_loader_fault.ExceptionRecord = nullptr;
    snprintf(g_loader_place, sizeof g_loader_place, "%s",
             ModulePlace(record->ExceptionAddress, &g_loader_source).c_str());
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

std::string Hex(unsigned long value, int digits) {
  char text[16];
  snprintf(text, sizeof text, "0x%0*lX", digits, value);
  return text;
}

std::string Summary(const char* verdict) {
  std::string line = std::string("hostsim: ") + verdict + " " + g_step.at;
  if (g_step.counted) {
    line += ": " + std::to_string(g_step.passed) + " of " + std::to_string(g_step.total) + " steps passed";
    if (g_tally) line += ", " + g_tally();
  }
  return line;
}

[[noreturn]] void ReportFault() {
  std::string where = "the plug-in crashed";
  if (g_fault.thread == g_simulator_thread) {
    if (g_fault.entry) where += std::string(" in ") + g_fault.entry;
  } else {
    where += " on another thread (id " + std::to_string(g_fault.thread) + ") while the step ran";
  }
  const std::string fault = FaultName(g_fault.code, static_cast<unsigned long>(g_fault.information[0]),
                                      static_cast<unsigned long>(g_fault.information[1]), g_fault.parameters >= 2);
  std::lock_guard lock(g_mutex);
  PrintLast("hostsim: " + g_step.location + ": " + where + ": " + fault + " at " + (g_fault.place ? std::string(g_fault.place) : PlaceOf(g_fault.address)) + "\n" +
            Summary("CRASHED") + "\n");
  TerminateProcess(GetCurrentProcess(), kExitPluginCrashed);
  for (;;) Sleep(INFINITE);
}

bool Overdue() { return g_limited && GetTickCount64() >= g_started + g_limit_ms + g_extra_ms; }

// Reports the step that outlasted its limit and ends the process; returns
// when the step ended in the meantime.
void ReportHang() {
  std::lock_guard lock(g_mutex);
  if (!Overdue()) return;
  std::string limit = std::to_string(g_limit_ms + g_extra_ms) + " ms";
  if (g_extra_ms > 0) {
    limit += " (its own " + std::to_string(g_extra_ms) + " ms and the step timeout of " + std::to_string(g_limit_ms) +
             " ms)";
  } else {
    limit += " (the step timeout)";
  }
  const char* entry = g_entry.load();
  const std::string stuck = entry ? std::string("the plug-in's ") + entry + " has not returned"
                                  : std::string("the simulator's thread is in no entry of the plug-in");
  PrintLast("hostsim: " + g_step.location + ": did not end within " + limit + ": " + stuck +
            " (step-timeout sets the limit)\n" + Summary("FAILED") + "\n");
  TerminateProcess(GetCurrentProcess(), 1);
  for (;;) Sleep(INFINITE);
}

DWORD WINAPI GuardMain(void*) {
  for (;;) {
    DWORD wait = INFINITE;
    {
      std::lock_guard lock(g_mutex);
      if (g_limited) {
        const ULONGLONG end = g_started + g_limit_ms + g_extra_ms;
        const ULONGLONG now = GetTickCount64();
        wait = now >= end ? 0 : static_cast<DWORD>(end - now);
      }
    }
    WaitForSingleObject(g_wake, wait);
    if (g_faulted) ReportFault();
    ReportHang();
  }
}

}  // namespace

}  // namespace hostsim

// The executable's TLS callback (the C runtime gathers the .CRT$XL? sections).
extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK hostsim_thread_start = hostsim::OnThreadStart;

namespace hostsim {

void InstallGuard() {
  // No system dialog for a fault or a missing file: the report is ours.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  g_simulator_thread = GetCurrentThreadId();
  ReserveOverflowStack();
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    const char* name = path;
    for (const char* at = path; *at; ++at) {
      if (*at == '\\' || *at == '/') name = at + 1;
    }
    snprintf(g_program, sizeof g_program, "%s", name);
  }
  g_wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, kGuardStack, GuardMain, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, &g_guard_thread);
  if (thread) CloseHandle(thread);  // it runs until the process ends
  AddVectoredExceptionHandler(1, OnFirstChance);
  SetUnhandledExceptionFilter(OnUnhandledFault);
  std::lock_guard lock(g_mutex);
  g_step = {"while the simulator started", "before the first step"};
}

void SetGuardTally(std::function<std::string()> tally) {
  std::lock_guard lock(g_mutex);
  g_tally = std::move(tally);
}

void BeginGuardedStep(GuardedStep step, unsigned long limit_ms) {
  // A plug-in may have put a filter of its own in place: the simulator's
  // comes back for every step.
  SetUnhandledExceptionFilter(OnUnhandledFault);
  {
    std::lock_guard lock(g_mutex);
    g_step = std::move(step);
    g_limited = limit_ms > 0;
    g_limit_ms = limit_ms;
    g_extra_ms = 0;
    g_started = GetTickCount64();
  }
  if (g_wake) SetEvent(g_wake);
}

void ExtendGuardedStep(unsigned long ms) {
  std::lock_guard lock(g_mutex);
  g_extra_ms += ms;
}

void EndGuardedStep() {
  std::lock_guard lock(g_mutex);
  g_limited = false;
}

InPlugin::InPlugin(const char* entry, bool loader) : outer_(g_entry.exchange(entry)), loader_(loader) {
  if (loader_) {
    g_loader_faulted = 0;
    g_in_loader = true;
  }
}

InPlugin::~InPlugin() {
  if (loader_) g_in_loader = false;
  g_entry.store(outer_);
}

void ReportLoaderFault(bool load_failed, uintptr_t image_base, size_t image_size) {
  if (!g_loader_faulted) return;
  const auto at = reinterpret_cast<uintptr_t>(g_loader_fault.ExceptionAddress);
  const bool in_image = image_size > 0 && at >= image_base && at - image_base < image_size;
  if (load_failed || in_image) {  // reported as met where it was
    g_loader_report = g_loader_place;
    if (g_loader_source.wanted) g_loader_report += SourceOf(g_loader_source);
    HandOver(&g_loader_fault, g_loader_report.c_str());
  }
  g_loader_faulted = 0;
}

std::string FaultName(unsigned long code, unsigned long access, unsigned long address_accessed, bool has_access) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR: {
      std::string text = code == EXCEPTION_ACCESS_VIOLATION ? "access violation" : "in-page error";
      if (!has_access) return text;
      const char* how = access == 0 ? " reading" : access == 1 ? " writing" : access == 8 ? " executing" : " at";
      return text + how + " address " + Hex(address_accessed, 8);
    }
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW: return "integer overflow";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "misaligned data access";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "array bounds exceeded";
    case EXCEPTION_BREAKPOINT: return "breakpoint";
    case EXCEPTION_SINGLE_STEP: return "single step";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "floating-point division by zero";
    case EXCEPTION_FLT_INVALID_OPERATION: return "invalid floating-point operation";
    case EXCEPTION_FLT_OVERFLOW: return "floating-point overflow";
    case EXCEPTION_FLT_UNDERFLOW: return "floating-point underflow";
    case EXCEPTION_FLT_STACK_CHECK: return "floating-point stack check";
    case EXCEPTION_FLT_DENORMAL_OPERAND: return "denormal floating-point operand";
    case EXCEPTION_FLT_INEXACT_RESULT: return "inexact floating-point result";
    case EXCEPTION_NONCONTINUABLE_EXCEPTION: return "non-continuable exception";
    case EXCEPTION_INVALID_DISPOSITION: return "invalid exception disposition";
    case 0xC0000374: return "heap corruption";
    case 0xC0000409: return "stack buffer overrun";
    case 0xE06D7363: return "a C++ exception that nothing caught (Microsoft runtime)";
    default: return "exception " + Hex(code, 8);
  }
}

void NotePluginFile(const std::string& full, const std::string& as_named) {
  std::lock_guard lock(g_file_mutex);
  g_plugin_file = full;
  g_plugin_file_named = as_named;
}

namespace {

// ", broken.cpp:49" for the address of `query`, when its module is the
// plug-in's and its debug information names the line; otherwise how to find
// it.
std::string SourceOf(const SourceQuery& query) {
  std::string file;
  std::string named;
  {
    std::lock_guard lock(g_file_mutex);
    file = g_plugin_file;
    named = g_plugin_file_named;
  }
  if (file.empty()) return "";
  const uint32_t rva = query.rva;
  const ImageLookup found = LookUpAddress(file, rva);
  if (!found.read || found.image_size != query.image_size || found.time_stamp != query.time_stamp) {
    return "";  // another module
  }
  if (found.source.line > 0) return ", " + found.source.file + ":" + std::to_string(found.source.line);
  char address[16];
  snprintf(address, sizeof address, "0x%08lX", static_cast<unsigned long>(found.image_base + rva));
  // The DLL as the user named it, from the folder they ran the simulator in:
  // under Wine the full path is a Windows one (Z:\...) that the Linux
  // addr2line cannot open.
  const std::string resolve = "i686-w64-mingw32-addr2line -f -C -e " + named + " " + address;
  if (found.has_lines) return " (no source line covers it; " + resolve + " names the function)";
  return " (the DLL carries no debug information; built with it, " + resolve + " names the source line)";
}

std::string ModulePlace(const void* address, SourceQuery* source) {
  *source = {};
  const auto at = reinterpret_cast<uintptr_t>(address);
  MEMORY_BASIC_INFORMATION info{};
  if (!VirtualQuery(address, &info, sizeof info) || info.Type != MEM_IMAGE || !info.AllocationBase) {
    std::string text = Hex(at, 8);
    return text + ", in no module";
  }
  // The module is named from its own headers, not through the loader: the
  // fault may have come inside the loader (a DllMain), which holds its lock.
  const auto base = static_cast<const uint8_t*>(info.AllocationBase);
  std::string offset = "+";
  offset += Hex(static_cast<unsigned long>(at - reinterpret_cast<uintptr_t>(base)), 1);
  if (base == reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr))) {
    return g_program + offset + " (the simulator's own code, called by the plug-in)";
  }
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic == IMAGE_DOS_SIGNATURE) {
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& exports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (nt->Signature == IMAGE_NT_SIGNATURE && exports.VirtualAddress && exports.Size) {
      const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + exports.VirtualAddress);
      if (directory->Name) {
        *source = {true, static_cast<uint32_t>(at - reinterpret_cast<uintptr_t>(base)),
                   static_cast<uint32_t>(nt->OptionalHeader.SizeOfImage),
                   static_cast<uint32_t>(nt->FileHeader.TimeDateStamp)};
        return reinterpret_cast<const char*>(base + directory->Name) + offset;
      }
    }
  }
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal
  // plus a temporary string.
  std::string text = "the module at ";
  text += Hex(reinterpret_cast<uintptr_t>(base), 8);
  return text + offset;
}

}  // namespace

std::string PlaceOf(const void* address) {
  SourceQuery source;
  std::string place = ModulePlace(address, &source);
  if (source.wanted) place += SourceOf(source);
  return place;
}

}  // namespace hostsim
