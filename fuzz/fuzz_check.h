// Checks of the fuzz targets. A failed check prints what was expected and
// where, then aborts: libFuzzer records that as a finding, with the input
// that caused it, exactly as it records a sanitizer's report.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz_check {

[[noreturn]] inline void Fail(const char* expectation, const char* file, int line) {
  std::fprintf(stderr, "\n%s:%d: check failed: %s\n", file, line, expectation);
  std::abort();
}

}  // namespace fuzz_check

#define FUZZ_CHECK(condition)                                                  \
  do {                                                                         \
    if (!(condition)) ::fuzz_check::Fail(#condition, __FILE__, __LINE__);      \
  } while (0)
