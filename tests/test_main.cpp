// The main of every test program. A fault anywhere in the process (any
// thread, a loaded DLL's too) and a C++ exception that reaches
// std::terminate end the program at once with exit code 3 and one line on
// stderr: left to Wine's debugger, a program that crashed may exit with code
// 0, and the test would pass.
#include <windows.h>

#include <cstdio>
#include <exception>

#include <gtest/gtest.h>

namespace {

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

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(EndOnFault);
  std::set_terminate(EndOnTerminate);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
