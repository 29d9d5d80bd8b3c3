// The exception barrier: no C++ exception may leave a function that the host,
// the system or the script engine calls into (an export, the worker's thread
// routine, a window procedure): it would unwind into frames that know nothing
// of it and end the host's process. Each such function runs its work behind
// the barrier, which stops any exception, writes one line to the host log and
// lets the function give its empty result.
#pragma once

#include <exception>

#include "base/bytes.h"
#include "base/failure_reason.h"

// Runs `body`; an exception stops here and is reported as a failure of
// `where` (a GBK text, e.g. the export's name). True when `body` completed.
template <typename Body>
bool RunBehindBarrier(const char* where, Body&& body) noexcept;

// One line "<plug-in name>：<text>" in the host log; nothing when it cannot be
// written (no memory, no host yet, the worker stopping).
void ReportToHost(const GbkText& text) noexcept;

// The line "<plug-in name>：<where>未完成（<why>）" in the host log; nothing
// when it cannot be written (no memory, no host yet, the worker stopping).
void ReportFailure(const char* where, const char* why) noexcept;

template <typename Body>
bool RunBehindBarrier(const char* where, Body&& body) noexcept {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    ReportFailure(where, FailureReason(&e));
  } catch (...) {
    ReportFailure(where, FailureReason(nullptr));
  }
  return false;
}
