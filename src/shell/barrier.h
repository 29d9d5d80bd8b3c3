// The exception barrier: no C++ exception may leave a function that the host,
// the system or the script engine calls into (an export, the worker's thread
// routine, a window procedure), nor end a pass of the worker: it would unwind
// into frames that know nothing of it and end the host's process. Each such
// function runs its work behind the barrier, which stops any exception, hands
// one line to the report it was given and lets the function give its empty
// result.
#pragma once

#include <exception>

#include "base/bytes.h"
#include "base/failure_reason.h"

// Runs `body`; an exception stops here and `report` (called with a GbkText)
// is given the line "<where>未完成（<why>）", `where` a GBK text naming the
// entry (the export's name, say) and `why` the exception's FailureReason. A
// line that cannot be built, or a report that throws, is dropped. True when
// `body` completed.
template <typename Report, typename Body>
bool RunBehindBarrier(const char* where, Report&& report, Body&& body) noexcept;

namespace barrier_detail {

// Called inside the handler: the reason may be the exception's own text,
// which goes with the exception.
template <typename Report>
void ReportFailure(const char* where, const char* why, Report& report) noexcept {
  try {
    report(GbkText(where) + "未完成（" + why + "）");
  } catch (...) {
    // Not even the line: the work is abandoned all the same.
  }
}

}  // namespace barrier_detail

template <typename Report, typename Body>
bool RunBehindBarrier(const char* where, Report&& report, Body&& body) noexcept {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    barrier_detail::ReportFailure(where, FailureReason(&e), report);
  } catch (...) {
    barrier_detail::ReportFailure(where, FailureReason(nullptr), report);
  }
  return false;
}

// One line "<plug-in name>：<text>" in the host log, the report of the
// shell's own entries; nothing when it cannot be written (no memory, no host
// yet, the worker stopping).
void ReportToHost(const GbkText& text) noexcept;
