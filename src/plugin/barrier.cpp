#include "plugin/barrier.h"

#include "bridge/host_api.h"
#include "plugin/plugin_state.h"

void ReportToHost(const GbkText& text) noexcept {
  if (!StartedUp()) return;
  try {
    Host().OutputLog(Plugin().name + "：" + text);
  } catch (...) {
    // Not even the line could be built: nothing more can be done here.
  }
}

void ReportFailure(const char* where, const char* why) noexcept {
  try {
    ReportToHost(GbkText(where) + "未完成（" + why + "）");
  } catch (...) {
  }
}
