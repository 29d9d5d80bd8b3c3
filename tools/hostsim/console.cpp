#include "console.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "win/gbk_utf16.h"

namespace hostsim {
namespace {

std::mutex g_print_mutex;  // plug-in threads and the simulator print at once
const DWORD g_start = GetTickCount();

}  // namespace

std::string HostsimDocs() {
  char program[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, program, MAX_PATH);
  // A result as large as the buffer means the path did not fit, so it is handled like a failure.
  if (n > 0 && n < MAX_PATH) {
    std::string folder(program, n);
    folder.resize(folder.find_last_of("\\/") + 1);
    const std::string installed = folder + "..\\share\\doc\\nerevo\\hostsim.md";
    char full[MAX_PATH] = {};
    const DWORD m = GetFullPathNameA(installed.c_str(), MAX_PATH, full, nullptr);
    if (m > 0 && m < MAX_PATH && GetFileAttributesA(full) != INVALID_FILE_ATTRIBUTES) return full;
  }
  return "docs/hostsim.md";
}

unsigned long Elapsed() { return GetTickCount() - g_start; }

// Print without the lock.
static void Write(std::string_view gbk) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(out, &mode)) {
    const std::wstring wide = GbkToUtf16<wchar_t>(gbk);
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    const std::string utf8 = GbkToUtf8(gbk);
    WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  }
}

void Print(std::string_view gbk) {
  std::lock_guard lock(g_print_mutex);
  Write(gbk);
}

void PrintLast(std::string_view gbk) {
  // Up to 100 tries, 10 ms apart. After a successful try the mutex stays locked on purpose, so the
  // calling thread must not use Print or Line afterwards.
  for (int i = 0; i < 100 && !g_print_mutex.try_lock(); ++i) Sleep(10);
  Write(gbk);
}

void Line(const char* format, ...) {
  // Formatted whole, however long: a line cut short could end inside a
  // two-byte character.
  va_list args;
  va_start(args, format);
  va_list again;
  // Measuring uses up args, so the second pass needs its own copy.
  va_copy(again, args);
  const int n = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  // A negative n is a formatting error; then just the line feed is printed.
  if (n > 0) {
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    vsnprintf(buffer.data(), buffer.size(), format, again);
    text.assign(buffer.data(), static_cast<size_t>(n));
  }
  va_end(again);
  text.push_back('\n');
  Print(text);
}

}  // namespace hostsim
