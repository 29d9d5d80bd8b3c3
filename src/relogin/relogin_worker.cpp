/*
 * Connects the re-login loop to the real host, settings file and timer: an adapter forwards the
 * loop's requests, and the worker runs the loop on the calling thread until it returns.
 */
#include "relogin/relogin_worker.h"

#include "bridge/host_api.h"
#include "relogin/relogin_loop.h"
#include "relogin/settings_file.h"
#include "win/stop_signal.h"
#include "relogin/timed_wait.h"

namespace {

class PluginEnvironment : public ReloginEnvironment {
 public:
  explicit PluginEnvironment(HostApi& host) : host_(host) {}
  void OutputLog(const GbkText& message) override { host_.OutputLog(message, 0); }
  GbkText GetFrameworkAccounts() override { return host_.GetFrameworkAccounts(); }
  bool CanLoginAgain(int64_t account) override { return host_.CanLoginAgain(account); }
  void BringOnline(int64_t account) override { host_.BringOnline(account); }
  GbkText ReadSetting(const GbkText& key) override { return SettingsFile::Read(key); }
  // The stop signal is checked after the wait, so a stop that arrives meanwhile makes this same
  // call return false.
  bool Wait(int64_t amount, int32_t unit) override {
    TimedWait(amount, unit);
    return !StopRequested();
  }

 private:
  HostApi& host_;
};

}  // namespace

void RunReloginWorker(HostApi& host) {
  PluginEnvironment environment(host);
  RunReloginLoop(environment);
}
