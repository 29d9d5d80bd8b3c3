// Nerevo on the plug-in shell: the re-login worker is its worker, the
// settings window its menu; it acts on no event.
#include "base/durations.h"
#include "bridge/host_api.h"
#include "relogin/relogin_loop.h"
#include "relogin/settings_file.h"
#include "relogin/settings_window.h"
#include "shell/plugin_handlers.h"

namespace {

// The re-login loop's world: the host and the waits of the worker's context,
// the settings file.
class WorkerEnvironment : public ReloginEnvironment {
 public:
  explicit WorkerEnvironment(WorkerContext& context) : context_(context) {}
  void OutputLog(const GbkText& message) override { context_.Host().OutputLog(message, 0); }
  GbkText GetFrameworkAccounts() override { return context_.Host().GetFrameworkAccounts(); }
  bool CanLoginAgain(int64_t account) override { return context_.Host().CanLoginAgain(account); }
  void BringOnline(int64_t account) override { context_.Host().BringOnline(account); }
  GbkText ReadSetting(const GbkText& key) override { return SettingsFile::Read(key); }
  GbkText ReadTuning(const GbkText& key) override { return SettingsFile::ReadTuning(key); }
  GbkText PluginName() override { return kPluginIdentity.name; }
  std::chrono::milliseconds Now() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  }
  bool Wait(std::chrono::milliseconds duration) override { return context_.Wait(duration); }
  // A wait of nothing: the stop's answer, and a halt point.
  bool KeepGoing() override { return context_.Wait(std::chrono::milliseconds(0)); }

 private:
  WorkerContext& context_;
};

class NerevoHandlers : public PluginHandlers {
 public:
  bool HasWorker() const override { return true; }
  void RunWorker(WorkerContext& context) override {
    WorkerEnvironment environment(context);
    RunReloginLoop(environment);
  }
  void OnMenu(HostApi& host) override { ShowSettingsWindow(&host); }
};

}  // namespace

NEREVO_PLUGIN(NerevoHandlers)
