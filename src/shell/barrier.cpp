#include "shell/barrier.h"

#include "bridge/host_api.h"
#include "shell/plugin_state.h"

void ReportToHost(const GbkText& text) noexcept {
  if (!StartedUp()) return;
  try {
    Host().OutputLog(Plugin().name + "：" + text);
  } catch (...) {
    // Not even the line could be built: nothing more can be done here.
  }
}
