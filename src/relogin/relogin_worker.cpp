#include "relogin/relogin_worker.h"

#include "bridge/host_api.h"
#include "plugin/plugin_state.h"
#include "relogin/relogin_loop.h"
#include "relogin/settings_file.h"
#include "win/stop_signal.h"
#include "relogin/timed_wait.h"

namespace {

class PluginEnvironment : public ReloginEnvironment {
 public:
  void OutputLog(const GbkText& message) override { Host().OutputLog(message, 0); }
  GbkText GetFrameworkAccounts() override { return Host().GetFrameworkAccounts(); }
  bool CanLoginAgain(int64_t account) override { return Host().CanLoginAgain(account); }
  void BringOnline(int64_t account) override { Host().BringOnline(account); }
  GbkText ReadSetting(const GbkText& key) override { return SettingsFile::Read(key); }
  bool Wait(int64_t amount, int32_t unit) override {
    TimedWait(amount, unit);
    return !StopRequested();
  }
};

}  // namespace

void RunReloginWorker() {
  PluginEnvironment environment;
  RunReloginLoop(environment);
}
