// The reason a log line gives for an exception that was stopped before it
// could leave the plug-in: "内存不足" (out of memory) for std::bad_alloc, the
// text of any other std::exception, "未知异常" (unknown exception) for the
// rest (null).
#pragma once

#include <exception>
#include <new>

inline const char* FailureReason(const std::exception* e) noexcept {
  if (!e) return "未知异常";
  if (dynamic_cast<const std::bad_alloc*>(e)) return "内存不足";
  const char* text = e->what();
  return text && *text ? text : "未知异常";
}
