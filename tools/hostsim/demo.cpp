#include "demo.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "base/closest_word.h"
#include "bridge/hex_text.h"
#include "console.h"
#include "win/module_folder.h"
#include "win/process_threads.h"
#include "plugin_host.h"
#include "relogin/account_path.h"
#include "relogin/decimal_text.h"
#include "relogin/relogin_tuning.h"
#include "relogin/settings_file.h"
#include "script/script_json.h"
#include "simulated_host.h"
#include "user_files.h"
#include "words.h"
#include "win/unique_handle.h"

namespace hostsim {
namespace {

// The observer compares call.name with these byte for byte, so their spelling and encoding must be
// the plug-in's.
const char kLog[] = "输出日志";
const char kAccounts[] = "取框架QQ";
const char kMay[] = "账号_可否二次登录";
const char kOnline[] = "账号_上线";

// The built-in list: candidates in both states, the host allowing some, and
// accounts in other states that are left alone.
const char kBuiltInAccounts[] =
    "{"
    "\"10001\":{\"昵称\":\"小北\",\"附加信息\":\"正在执行缓存登录\"},"
    "\"10002\":{\"昵称\":\"阿南\",\"附加信息\":\"登录失败，缓存未失效，请重新登录\"},"
    "\"10003\":{\"昵称\":\"老西\",\"附加信息\":\"正在执行缓存登录\"},"
    "\"10004\":{\"昵称\":\"东东\",\"附加信息\":\"在线\"},"
    "\"10005\":{\"昵称\":\"中中\",\"附加信息\":\"登录失败，缓存已失效，请重新登录\"},"
    "\"3000000001\":{\"昵称\":\"大号\",\"附加信息\":\"登录失败，缓存未失效，请重新登录\"}"
    "}";
// 10003 has the same 附加信息 as 10001 but is missing here, so one state is shown with both answers.
// 3000000001 does not fit in 32 bits, which makes the list exercise wide account numbers.
const int64_t kBuiltInAllowed[] = {10001, 10002, 3000000001};

// One account of the list. The first fields are settled before the plug-in runs; asked and online
// are counted by the observer and decide the account's place in the summary.
struct Account {
  std::string name;      // the member name, as listed
  std::string info;      // its 附加信息
  bool candidate = false;
  bool allowed = false;
  int asked = 0, online = 0;
};

// The message of a "输出日志" packet: i32, then a counted text.
std::string LogMessage(const ByteBuffer& p) {
  // Shorter than the number and the count together: there is no text to read.
  if (p.size() < 8) return {};
  // The count is big-endian, so 00 00 01 02 gives 258. It is capped by the bytes present: a
  // 12-byte packet that claims 10 yields the 4 it has.
  const size_t n = static_cast<size_t>(p[4]) << 24 | p[5] << 16 | p[6] << 8 | p[7];
  return std::string(p.begin() + 8, p.begin() + 8 + std::min(n, p.size() - 8));
}

// Accepts a whole decimal number within low and high; "" and "12x" are refused, and value is then
// left as it was.
bool ParseInt(const char* text, int64_t low, int64_t high, int64_t& value) {
  char* end = nullptr;
  const long long v = strtoll(text, &end, 10);
  if (!*text || *end || v < low || v > high) return false;
  value = v;
  return true;
}

// The folder of the plug-in file, where its settings file goes.
std::string FolderOf(const std::string& path) {
  char full[MAX_PATH * 2] = {};
  // Made absolute first, because the profile functions look in the Windows directory for a file
  // named without a folder.
  GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  const GbkText folder = FolderOfPath(full);
  return folder.empty() ? "." : folder;
}


bool HasIniKey(const std::string& file, const char* section, const char* key) {
  char value[8] = {};
  // The default, a single byte 1, comes back only when the key is missing. A key with an empty
  // value gives length 0 and so counts as present.
  return GetPrivateProfileStringA(section, key, "\x01", value, sizeof value, file.c_str()) != 1 || value[0] != 1;
}

// Reads the list the way the plug-in will, to show it and to know the answers.
std::vector<Account> ReadAccounts(const std::string& json, const DemoOptions& options, const ReloginTuning& tuning) {
  ScriptJson list;
  list.Parse(json);
  std::vector<GbkText> names;
  list.GetMemberNames(names);
  std::set<int64_t> allow = options.allow;
  // The built-in yes answers belong to the built-in list, so they are left out once the user gives
  // a list or an --allow of their own.
  if (!options.allow_given && !options.own_accounts) allow.insert(std::begin(kBuiltInAllowed), std::end(kBuiltInAllowed));
  std::vector<Account> accounts;
  for (const GbkText& name : names) {
    Account a;
    a.name = name;
    if (const auto path = AccountInfoPath(name)) a.info = list.GetText(*path);
    a.candidate = AccountInfoPath(name) && tuning.IsCandidate(a.info);
    const int64_t number = DecimalToInt64(name);
    // With --allow, only the numbers given get a yes. With a user's list and no --allow, every
    // account does. With the built-in list alone, the set filled above decides.
    a.allowed = options.allow_given || !options.own_accounts ? allow.count(number) > 0 : true;
    accounts.push_back(a);
  }
  return accounts;
}

class Clock {
 public:
  void Start() { start_ = GetTickCount(); }
  std::string Now() const {
    char text[32];
    const DWORD ms = GetTickCount() - start_;
    // Hundredths are cut, not rounded: 12345 ms gives "[ 12.34 s]".
    snprintf(text, sizeof text, "[%3lu.%02lu s]", ms / 1000, ms % 1000 / 10);
    return text;
  }

 private:
  DWORD start_ = GetTickCount();
};

}  // namespace

bool ParseDemoOptions(int argc, char** argv, int first, DemoOptions& options, std::string& error) {
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    int64_t n = 0;
    const std::vector<std::string> known = {"--accounts",     "--allow",        "--start-delay",
                                            "--interval",     "--passes",       "--settings",
                                            "--triggers",     "--max-attempts", "--retry-interval",
                                            "--pause-offered-only", "--log-outcomes"};
    if (std::find(known.begin(), known.end(), arg) == known.end()) {
      const std::string close = ClosestWord(arg, known);
      error = "unknown demo option " + arg + (close.empty() ? "" : " (did you mean " + close + "?)");
      return false;
    }
    if (arg == "--pause-offered-only" || arg == "--log-outcomes") {
      options.tuning.emplace_back(arg == "--log-outcomes" ? SettingsFile::kLogOutcomes
                                                          : SettingsFile::kPauseAfterOffersOnly,
                                  "1");
      continue;
    }
    if (!value) {
      error = arg + " needs a value after it";
      return false;
    }
    ++i;
    if (arg == "--accounts") {
      std::string bytes;
      if (!ReadUserFile(value, "account list", bytes, error) || !CheckAccountList(bytes, value, error) ||
          !Utf8FileToGbk(bytes, value, options.accounts_json, error)) {
        return false;
      }
      options.own_accounts = true;
    } else if (arg == "--allow") {
      options.allow_given = true;
      std::string item;
      for (std::stringstream list(value); std::getline(list, item, ',');) {
        if (item.empty()) continue;
        if (!ParseInt(item.c_str(), INT64_MIN, INT64_MAX, n)) {
          error = "--allow takes account numbers separated by commas, not " + item;
          return false;
        }
        options.allow.insert(n);
      }
    } else if (arg == "--start-delay" || arg == "--interval") {
      if (!ParseInt(value, 0, 3600, n)) {
        error = arg + " takes whole seconds from 0 to 3600";
        return false;
      }
      (arg == "--interval" ? options.interval : options.start_delay) = static_cast<int>(n);
      (arg == "--interval" ? options.interval_given : options.start_delay_given) = true;
    } else if (arg == "--settings") {
      // GBK, as the plug-in reads its file; a UTF-8 file (as many editors
      // save one) is converted, and the demo says so.
      std::string bytes;
      if (!ReadUserFile(value, "settings file", bytes, error)) return false;
      options.settings_converted = ClassifyFileEncoding(bytes) == FileEncoding::kUtf8;
      if (!options.settings_converted) {
        options.settings_ini = bytes;
      } else if (!Utf8FileToGbk(bytes, value, options.settings_ini, error)) {
        return false;
      }
      options.own_settings = true;
    } else if (arg == "--triggers") {
      options.tuning.emplace_back(SettingsFile::kTriggerTexts, value);  // the command line is GBK already
    } else if (arg == "--max-attempts" || arg == "--retry-interval") {
      if (!ParseInt(value, 0, arg == "--max-attempts" ? 1000 : 3600, n)) {
        error = arg + (arg == "--max-attempts" ? " takes a number from 0 to 1000" : " takes whole seconds from 0 to 3600");
        return false;
      }
      options.tuning.emplace_back(arg == "--max-attempts" ? SettingsFile::kMaxAttempts : SettingsFile::kRetryInterval,
                                  std::to_string(n));
    } else if (arg == "--passes") {
      if (!ParseInt(value, 1, 100, n)) {
        error = "--passes takes a number from 1 to 100";
        return false;
      }
      options.passes = static_cast<int>(n);
    }
  }
  return true;
}

int RunDemo(const std::string& dll_path, const DemoOptions& options) {
  // The settings, as a user would have set them in the plug-in's window and
  // the file: the user's file, if given, then the delays and the tuning
  // given. The delays are written unless the user's file holds them.
  const std::string settings = FolderOf(dll_path) + "\\配置.ini";
  if (options.own_settings) {
    const UniqueFileHandle file(CreateFileA(settings.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.Get(), options.settings_ini.data(), static_cast<DWORD>(options.settings_ini.size()),
                            &written, nullptr)) {
      Line("hostsim: cannot write %s: %s", settings.c_str(), ErrorText(GetLastError()).c_str());
      return 2;
    }
  }
  const auto write_delay = [&](const char* key, bool given, int seconds) {
    if (given || !options.own_settings || !HasIniKey(settings, SettingsFile::kSection, key)) {
      WritePrivateProfileStringA(SettingsFile::kSection, key, std::to_string(seconds).c_str(), settings.c_str());
    }
  };
  write_delay(SettingsFile::kStartDelay, options.start_delay_given, options.start_delay);
  write_delay(SettingsFile::kInterval, options.interval_given, options.interval);
  for (const auto& [key, value] : options.tuning) {
    WritePrivateProfileStringA(SettingsFile::kTuningSection, key.c_str(), value.c_str(), settings.c_str());
  }
  // Read as the plug-in reads them: the same reads, whole values.
  const std::string start_delay = SettingsFile::ReadAt(settings, SettingsFile::kStartDelay);
  const std::string interval = SettingsFile::ReadAt(settings, SettingsFile::kInterval);
  const ReloginTuning tuning =
      ReadReloginTuning([&](const char* key) { return SettingsFile::ReadTuningAt(settings, key); });

  const std::string json = options.own_accounts ? options.accounts_json : kBuiltInAccounts;
  std::vector<Account> accounts = ReadAccounts(json, options, tuning);
  std::map<int64_t, size_t> by_number;
  for (size_t i = 0; i < accounts.size(); ++i) by_number.emplace(DecimalToInt64(accounts[i].name), i);

  PluginHost plugin(dll_path);
  if (!plugin.ok()) {
    Line("hostsim: %s", plugin.error().c_str());
    return 2;
  }
  Line("Nerevo demo: the plug-in keeps the simulated host's accounts logged in.");
  Line("  plug-in   %s", plugin.loaded_path().c_str());
  if (options.settings_converted) {
    Line("  settings  your file is UTF-8: written beside the plug-in as GBK, the encoding the plug-in reads");
  }
  Line("  settings  %s: 启动延迟=%s, 每次延迟=%s (seconds)", settings.c_str(), Excerpt(start_delay).c_str(),
       Excerpt(interval).c_str());
  std::string tuned;
  for (const char* key : {SettingsFile::kTriggerTexts, SettingsFile::kMaxAttempts, SettingsFile::kRetryInterval,
                          SettingsFile::kPauseAfterOffersOnly, SettingsFile::kLogOutcomes}) {
    const TuningText value = SettingsFile::ReadTuningAt(settings, key);
    if (!value.text.empty()) tuned += (tuned.empty() ? "" : ", ") + std::string(key) + "=" + Excerpt(value.text, 40);
  }
  if (!tuned.empty()) Line("            [重登配置] %s", tuned.c_str());
  Line("  accounts  %u in the host's list; the host answers \"may it log in again?\" as shown:",
       static_cast<unsigned>(accounts.size()));
  for (const Account& a : accounts) {
    const char* answer = !a.candidate ? "not a candidate" : a.allowed ? "candidate, host says yes" : "candidate, host says no";
    Line("    %-12s %-34s %s", a.name.c_str(), a.info.empty() ? "(no 附加信息)" : a.info.c_str(), answer);
  }
  Line("%s", "");

  SimulatedHost host;
  host.SetReply(kAccounts, ScriptedReply::Text(BytesToHexText(ByteBuffer(json.begin(), json.end()))));
  for (const Account& a : accounts) {
    host.SetReplyWhen(kMay, AccountPacket(DecimalToInt64(a.name)), ScriptedReply::Text(a.allowed ? "01" : "00"));
  }
  host.SetReply(kOnline, ScriptedReply::Text("01"));  // an account allowed comes online

  Clock clock;
  std::mutex mutex;
  int passes_seen = 0;
  std::set<int64_t> asked_in_pass;
  // After a pass: the candidates it left alone (a limit or a retry gap).
  const auto print_left_alone = [&] {
    if (passes_seen == 0) return;
    std::string names;
    for (const Account& a : accounts) {
      if (a.candidate && !asked_in_pass.count(DecimalToInt64(a.name))) names += (names.empty() ? "" : ", ") + a.name;
    }
    if (!names.empty()) Line("           candidates left alone in pass %d: %s", passes_seen, names.c_str());
    asked_in_pass.clear();
  };
  const UniqueEvent last_pass(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  bool beyond = false;  // a pass after the last began before _禁用
  host.SetCallObserver([&](const HostCall& call) {
    std::lock_guard lock(mutex);
    if (beyond) return;
    const int64_t account = PacketAccount(call.packet);
    const auto it = by_number.find(account);
    Account* a = it == by_number.end() ? nullptr : &accounts[it->second];
    if (call.name == kLog) {
      Line("%s plug-in logs: %s", clock.Now().c_str(), LogMessage(call.packet).c_str());
    } else if (call.name == kAccounts) {
      if (passes_seen == options.passes) {
        beyond = true;
        Line("%s (the plug-in began pass %d before _禁用; the host answered it with no accounts)", clock.Now().c_str(),
             passes_seen + 1);
        return;
      }
      print_left_alone();
      ++passes_seen;
      Line("%s pass %d: the plug-in asks for the account list (取框架QQ)", clock.Now().c_str(), passes_seen);
      if (passes_seen == options.passes) {
        // The demo shows that many passes: a further one, should it begin
        // before _禁用, finds no accounts and changes nothing.
        host.SetReply(kAccounts, ScriptedReply::Text(""));
        SetEvent(last_pass.Get());
      }
    } else if (call.name == kMay) {
      if (a) ++a->asked;
      asked_in_pass.insert(account);
      const bool yes = !call.reply.null && call.reply.text.rfind("01", 0) == 0;
      Line("%s   %-12lld %-34s may it log in again? host: %s", clock.Now().c_str(), static_cast<long long>(account),
           a ? a->info.c_str() : "", yes ? "yes" : "no");
    } else if (call.name == kOnline) {
      if (a) ++a->online;
      Line("%s   %-12lld brought online (账号_上线)", clock.Now().c_str(), static_cast<long long>(account));
    } else {
      Line("%s plug-in calls %s with %s", clock.Now().c_str(), call.name.c_str(), BytesToHexText(call.packet).c_str());
    }
  });

  clock.Start();
  plugin.Init(reinterpret_cast<PluginHost::TableCallback>(SimulatedHost::TableCallbackAddress()));
  Line("%s host: Init_Vora, the plug-in now knows the host's %u functions", clock.Now().c_str(),
       static_cast<unsigned>(host.Functions().size()));
  const int threads = CountOwnThreads();
  const DWORD enabled_at = GetTickCount();
  Line("%s host: _启用 returned %d", clock.Now().c_str(), plugin.Enable());

  // The last pass starts after the start delay and the passes and intervals
  // before it (the delays as the file holds them, a user's file among them;
  // a pass, then the interval, or at least a second from pass to pass); it
  // ends after one 100 ms pause per account, or with 仅候选暂停 per offer (at
  // most one per candidate), and the reading of every account's state.
  const size_t candidates = static_cast<size_t>(
      std::count_if(accounts.begin(), accounts.end(), [](const Account& a) { return a.candidate; }));
  const size_t pauses = tuning.pause_after_offers_only ? candidates : accounts.size();
  const DWORD pass_ms = static_cast<DWORD>(pauses * 100 + accounts.size() / 10);
  const uint64_t start_ms = std::max<int64_t>(DecimalToInt32(start_delay), 0) * uint64_t{1000};
  const int64_t interval_s = DecimalToInt32(interval);
  const uint64_t gap_ms = interval_s >= 1 ? interval_s * uint64_t{1000} + pass_ms : std::max<uint64_t>(1000, pass_ms);
  const DWORD limit = static_cast<DWORD>(
      std::min<uint64_t>(start_ms + (options.passes - 1) * gap_ms + pass_ms + 30000, INFINITE - 1));
  const bool reached = WaitForSingleObject(last_pass.Get(), limit) == WAIT_OBJECT_0;
  if (reached) Sleep(pass_ms + 300);

  const DWORD before = GetTickCount();
  {
    std::lock_guard lock(mutex);
    if (reached) print_left_alone();
  }
  plugin.Disable();
  const DWORD disable_ms = GetTickCount() - before;
  const int after = CountOwnThreads();
  Line("%s host: _禁用 returned after %lu ms; %s", clock.Now().c_str(), disable_ms,
       after <= threads ? "no thread of the plug-in is left" : "a thread of the plug-in is still there");
  plugin.Unload();
  host.SetCallObserver(nullptr);
  plugin.Free();

  std::lock_guard lock(mutex);
  Line("%s", "");
  Line("Summary: %d pass%s, %.1f s from _启用 to _禁用.", passes_seen, passes_seen == 1 ? "" : "es",
       (before - enabled_at) / 1000.0);
  std::string online, refused, left_alone;
  for (const Account& a : accounts) {
    const std::string times = a.asked > 1 ? " x" + std::to_string(a.asked) : "";
    if (a.online > 0) {
      online += (online.empty() ? "" : ", ") + a.name + (a.online > 1 ? " x" + std::to_string(a.online) : "");
    } else if (a.asked > 0) {
      refused += (refused.empty() ? "" : ", ") + a.name + times;
    } else {
      left_alone += (left_alone.empty() ? "" : ", ") + a.name;
    }
  }
  Line("  brought online   %s", online.empty() ? "none" : online.c_str());
  Line("  host said no     %s", refused.empty() ? "none" : refused.c_str());
  Line("  not asked        %s", left_alone.empty() ? "none" : left_alone.c_str());
  if (!reached) {
    Line("hostsim: the plug-in did not reach pass %d in time", options.passes);
    return 1;
  }
  return 0;
}

}  // namespace hostsim
