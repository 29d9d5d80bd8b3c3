#include "plugin/barrier.h"

#include <new>

#include "bridge/host_api.h"
#include "plugin/plugin_state.h"

void ReportFailure(const char* where, const char* why) noexcept {
  if (!StartedUp()) return;
  try {
    Host().OutputLog(Plugin().name + "：" + where + "未完成（" + why + "）");
  } catch (...) {
    // Not even the line could be built: nothing more can be done here.
  }
}

const char* FailureReason(const std::exception* e) noexcept {
  if (!e) return "未知异常";
  if (dynamic_cast<const std::bad_alloc*>(e)) return "内存不足";
  const char* text = e->what();
  return text && *text ? text : "未知异常";
}
