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

static_assert(SettingsFile::kLargestFile == 1 << 20, "the log line names the bound");
const char kTooLargeSettingsLog[] = "配置.ini大于1 MB，按没有配置文件处理（默认设置）";

// The re-login loop's world: the host and the waits of the worker's context,
// the settings file.
class WorkerEnvironment : public ReloginEnvironment {
 public:
  explicit WorkerEnvironment(WorkerContext& context) : context_(context) {}
  void OutputLog(const GbkText& message) override { context_.Host().OutputLog(message, 0); }
  GbkText GetFrameworkAccounts() override { return context_.Host().GetFrameworkAccounts(); }
  bool CanLoginAgain(int64_t account) override { return context_.Host().CanLoginAgain(account); }
  bool BringOnline(int64_t account) override { return context_.Host().BringOnline(account); }
  GbkText ReadSetting(const GbkText& key) override {
    NoteTooLargeSettings();
    return SettingsFile::Read(key);
  }
  TuningText ReadTuning(const GbkText& key) override {
    NoteTooLargeSettings();
    return SettingsFile::ReadTuning(key);
  }
  FileEncoding SettingsEncoding() override { return SettingsFile::Encoding(); }
  GbkText PluginName() override { return kPluginIdentity.name; }
  std::chrono::milliseconds Now() override { return MonotonicNow(); }
  bool Wait(std::chrono::milliseconds duration) override { return context_.Wait(duration); }
  // A wait of nothing: the stop's answer, and a halt point.
  bool KeepGoing() override { return context_.Wait(std::chrono::milliseconds(0)); }

 private:
  // One log line each time the settings file is found too large to read,
  // after having been readable (or at the worker's first read).
  void NoteTooLargeSettings() {
    const bool too_large = SettingsFile::TooLarge();
    if (too_large && !too_large_) {
      OutputLog(GbkText(kPluginIdentity.name) + "：" + kTooLargeSettingsLog);
    }
    too_large_ = too_large;
  }

  WorkerContext& context_;
  bool too_large_ = false;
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
