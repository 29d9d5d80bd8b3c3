// The main of every test program, and the allocation switch of
// failing_new.h. A fault anywhere in the process (any
// thread, a loaded DLL's too) and a C++ exception that reaches
// std::terminate end the program at once with exit code 3 and one line on
// stderr: left to Wine's debugger, a program that crashed may exit with code
// 0, and the test would pass.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include <gtest/gtest.h>

#include "failing_new.h"

namespace {

// The allocation switch of failing_new.h: per thread, so that the test
// framework's own threads and the plug-in's worker are not affected.
thread_local bool t_armed = false;
thread_local bool t_failed = false;
thread_local int t_allowed = 0;

void* Allocate(std::size_t size) {
  if (t_armed) {
    if (t_allowed == 0) {
      t_failed = true;
      throw std::bad_alloc();
    }
    --t_allowed;
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

LONG WINAPI EndOnFault(EXCEPTION_POINTERS* e) {
  fprintf(stderr, "test program: unhandled exception %08lx at %p\n", e->ExceptionRecord->ExceptionCode,
          e->ExceptionRecord->ExceptionAddress);
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

[[noreturn]] void EndOnTerminate() {
  fprintf(stderr, "test program: std::terminate called\n");
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  for (;;) {
  }
}

}  // namespace

namespace test {

void FailAllocationsAfter(int allowed) {
  t_allowed = allowed;
  t_failed = false;
  t_armed = true;
}
void StopFailingAllocations() { t_armed = false; }
bool AllocationFailed() { return t_failed; }

}  // namespace test

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(EndOnFault);
  std::set_terminate(EndOnTerminate);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
