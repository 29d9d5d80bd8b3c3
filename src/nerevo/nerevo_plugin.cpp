// Nerevo on the plug-in shell: the re-login worker is its worker, the
// settings window its menu; it acts on no event.
#include "base/durations.h"
#include "bridge/host_api.h"
#include "relogin/relogin_loop.h"
#include "relogin/settings_file.h"
#include "relogin/settings_window.h"
#include "shell/plugin_handlers.h"
#include "win/monotonic_clock.h"

namespace {

// The re-login loop's world: the host and the waits of the worker's context,
// the settings file.
class WorkerEnvironment : public ReloginEnvironment {
 public:
  explicit WorkerEnvironment(WorkerContext& context) : context_(context) {}
  void OutputLog(const GbkText& message) override { context_.Host().OutputLog(message, 0); }
  GbkText GetFrameworkAccounts() override { return context_.Host().GetFrameworkAccounts(); }
  bool CanLoginAgain(int64_t account) override { return context_.Host().CanLoginAgain(account); }
  bool BringOnline(int64_t account) override { return context_.Host().BringOnline(account); }
  GbkText ReadSetting(const GbkText& key) override { return SettingsFile::Read(key); }
  TuningText ReadTuning(const GbkText& key) override { return SettingsFile::ReadTuning(key); }
  FileEncoding SettingsEncoding() override { return SettingsFile::Encoding(); }
  GbkText PluginName() override { return kPluginIdentity.name; }
  std::chrono::milliseconds Now() override { return MonotonicNow(); }
  bool Wait(std::chrono::milliseconds duration) override { return context_.Wait(duration); }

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
