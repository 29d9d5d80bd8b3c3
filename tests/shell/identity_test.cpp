// The identity handshake: what Init_Vora returns, what it fetches from the
// host, and the signature's digest. In-process through BuildIdentity, and
// end to end through Nerevo.dll with the simulated host playing the host.
#include <gtest/gtest.h>

#include <cpuid.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/hex_text.h"
#include "bridge/host_api.h"
#include "bridge/host_api_connection.h"
#include "bridge/host_call.h"
#include "hostsim/plugin_host.h"
#include "hostsim/simulated_host.h"
#include "shell/identity.h"
#include "shell/plugin_state.h"
#include "table/hash_table.h"
#include "win/md5.h"
#include "win/module_folder.h"
#include "win/unique_handle.h"
#include "test_support.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

const char kSignature[] = "9a919815c45a4491658d68325edff595";
const char kDescription[] = "每一分钟检测未失效账号并登录";

bool HasCrc32c() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid(1, &a, &b, &c, &d) && (c & (1u << 20)) != 0;
}

// The seven entries in the order of the binary form: bucket order, which
// follows the hash form this processor gives the table.
Entries ExpectedIdentity(const std::string& folder) {
  const Entries in_key_order = {
      {"名称", "Nerevo"},     {"作者", "Tamsel"},     {"版本", "1.0.1"},   {"最新", "1.0.1"},
      {"说明", kDescription}, {"目录", folder + "\\data\\plugin\\Nerevo"}, {"签名", kSignature},
  };
  const std::vector<std::string> order =
      HasCrc32c() ? std::vector<std::string>{"目录", "版本", "说明", "签名", "作者", "名称", "最新"}
                  : std::vector<std::string>{"版本", "目录", "最新", "作者", "签名", "名称", "说明"};
  Entries out;
  for (const std::string& key : order) {
    for (const auto& e : in_key_order) {
      if (e.first == key) out.push_back(e);
    }
  }
  return out;
}

Entries Decode(const std::string& identity_text) {
  Entries entries;
  EXPECT_TRUE(hostsim::ReadTextTable(HexTextToBytes(identity_text), entries));
  return entries;
}

void ExpectIdentity(const std::string& text, const std::string& folder) {
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(BytesToHexText(HexTextToBytes(text)), text) << "not canonical hex text";
  EXPECT_EQ(Decode(text), ExpectedIdentity(folder));
  // The table the host reads it into holds the same seven texts.
  HashTable table;
  ASSERT_TRUE(table.Load(HexTextToBytes(text)));
  EXPECT_EQ(table.Count(), 7);
  for (const auto& [key, value] : ExpectedIdentity(folder)) {
    bool found = false;
    const TaggedValue v = table.Get(key, found);
    EXPECT_TRUE(found) << key;
    EXPECT_EQ(v.tag(), value_tag::kText) << key;
    EXPECT_EQ(v.text(), value) << key;
  }
}

TEST(Md5HexDigest, GivesTheDigestInLowerCaseHex) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {"Nerevo|Tamsel", kSignature},
  };
  for (const auto& [input, digest] : cases) EXPECT_EQ(Md5HexDigest(input.data(), input.size()), digest) << input;
}

class Identity : public ::testing::Test {
 protected:
  void SetUp() override { StartUp(); }
  // The entry of `name` in the table the plug-in's HostApi is connected to.
  static uint32_t ConnectedAddress(const GbkText& name) {
    const std::shared_ptr<const HostConnection> connection = HostApiConnection::Of(Host());
    return connection ? HostFunctionAddress(*connection, name) : 0;
  }
  hostsim::SimulatedHost host_;
};

TEST_F(Identity, FillsPluginInfoAndReturnsTheSevenEntries) {
  const GbkText text = BuildIdentity(hostsim::SimulatedHost::TableCallbackAddress());
  ExpectIdentity(text, ModuleFolder());
  const PluginInfo& info = Plugin();
  EXPECT_EQ(info.name, "Nerevo");
  EXPECT_EQ(info.author, "Tamsel");
  EXPECT_EQ(info.version, "1.0.1");
  EXPECT_EQ(info.latest, "1.0.1");
  EXPECT_EQ(info.description, kDescription);
  EXPECT_EQ(info.directory, ModuleFolder() + "\\data\\plugin\\Nerevo");
  EXPECT_EQ(info.signature, kSignature);
}

TEST_F(Identity, LoadsTheHostTableFetchedDuringTheCall) {
  host_.WithdrawAll();
  host_.Offer("账号_上线", hostsim::Convention::kStdcall);
  BuildIdentity(hostsim::SimulatedHost::TableCallbackAddress());
  EXPECT_EQ(host_.TableRequests(), 1);
  EXPECT_EQ(ConnectedAddress("账号_上线"), host_.Functions()[0].address);
  EXPECT_EQ(ConnectedAddress("输出日志"), 0u);
  ASSERT_NE(HostApiConnection::Of(Host()), nullptr);
  EXPECT_EQ(HostApiConnection::Of(Host())->signature, kSignature);

  // A later call loads whatever the host offers then.
  host_.WithdrawAll();
  host_.Offer("输出日志", hostsim::Convention::kCdecl);
  BuildIdentity(hostsim::SimulatedHost::TableCallbackAddress());
  EXPECT_EQ(host_.TableRequests(), 2);
  EXPECT_EQ(ConnectedAddress("账号_上线"), 0u);
  EXPECT_EQ(ConnectedAddress("输出日志"), host_.Functions()[0].address);
}

// A text the table cannot load is refused before the table changes, so a
// later handshake with a broken table keeps the functions of the earlier one.
TEST_F(Identity, ABrokenTableOnALaterCallKeepsTheEarlierFunctions) {
  BuildIdentity(hostsim::SimulatedHost::TableCallbackAddress());
  const uint32_t online = ConnectedAddress("账号_上线");
  ASSERT_NE(online, 0u);
  for (const char* broken : {"", "zz", "2C 00 00 00"}) {
    host_.SetTableText(broken);
    ExpectIdentity(BuildIdentity(hostsim::SimulatedHost::TableCallbackAddress()), ModuleFolder());
    EXPECT_EQ(ConnectedAddress("账号_上线"), online) << broken;
  }
}

TEST_F(Identity, ANullCallbackIsNotCalled) {
  ExpectIdentity(BuildIdentity(0), ModuleFolder());
  EXPECT_EQ(host_.TableRequests(), 0);
}

// ---- end to end: Nerevo.dll loaded by the test, which plays the host -------

class LoadedPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    module_.Reset(LoadLibraryA(folder_.CopyDll().c_str()));
    ASSERT_TRUE(module_);
    init_ = reinterpret_cast<const char*(__stdcall*)(uint32_t)>(
        reinterpret_cast<void*>(GetProcAddress(module_.Get(), "Init_Vora")));
    ASSERT_NE(init_, nullptr);
  }
  void TearDown() override { module_.Reset(); }
  std::string Init() {
    const char* text = init_(hostsim::SimulatedHost::TableCallbackAddress());
    return text ? text : "";
  }

  test::TempFolder folder_;
  UniqueModule module_;
  const char*(__stdcall* init_)(uint32_t) = nullptr;
  hostsim::SimulatedHost host_;
};

TEST_F(LoadedPlugin, InitReturnsTheIdentityAndFetchesTheTableOncePerCall) {
  const std::string first = Init();
  ExpectIdentity(first, folder_.path());
  EXPECT_EQ(host_.TableRequests(), 1);
  const std::string second = Init();
  EXPECT_EQ(second, first);
  EXPECT_EQ(host_.TableRequests(), 2);
}

TEST_F(LoadedPlugin, ABrokenTableStillGivesTheIdentity) {
  const std::string table = host_.TableText();
  const size_t bytes = (table.size() + 1) / 3;
  const std::string cases[] = {
      "",                                     // empty
      "ZZ ZZ ZZ not a table at all",          // garbage
      table.substr(0, 3 * (bytes / 2) - 1),   // truncated after a whole byte
      table.substr(0, 44 * 3 - 1),            // the header alone, promising entries
      "2C 00 00 00",                          // a total length and nothing else
  };
  for (const std::string& text : cases) {
    host_.SetTableText(text);
    ExpectIdentity(Init(), folder_.path());
  }
  EXPECT_EQ(host_.TableRequests(), 5);
}

}  // namespace

// ---- a handshake while the worker runs -----------------------------------------

// While it lives, a fault anywhere in this process ends the process at once
// with exit code 3: left to Wine's debugger, a program that crashed may exit
// with code 0.
class CrashEndsTheProgram {
 public:
  CrashEndsTheProgram() : previous_(SetUnhandledExceptionFilter(End)) {}
  ~CrashEndsTheProgram() { SetUnhandledExceptionFilter(previous_); }

 private:
  static LONG WINAPI End(EXCEPTION_POINTERS* e) {
    fprintf(stderr, "unhandled exception %08lx at %p\n", e->ExceptionRecord->ExceptionCode,
            e->ExceptionRecord->ExceptionAddress);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
  }
  LPTOP_LEVEL_EXCEPTION_FILTER previous_;
};

// Two host tables that name the worker's four functions at different entries:
// table B's are the same functions offered a second time under the name with
// "B:" in front, so every call the host records says which table it was
// looked up in. Table A goes in before the worker starts; then, while the
// worker runs a pass (no interval) over five accounts the host always lets
// back online, 300 handshakes alternate A, B, ... and end on B. They come in
// five bursts of 60, each begun while the worker is inside "账号_可否二次登录";
// that call returns when the burst's first handshake asks for the table, so
// the worker's lookup of "账号_上线" meets the table being loaded. Whatever
// the timing, the host must see the worker's own sequence of calls, each
// reaching a function of one of the two tables, with the signature.
TEST(HandshakeWhileEnabled, EveryCallReachesAFunctionOfOneOfTheTwoTables) {
  const CrashEndsTheProgram crash_ends_the_program;
  const std::string kLog = "输出日志", kAccounts = "取框架QQ", kMay = "账号_可否二次登录";
  const std::string kOnline = "账号_上线", kMarkB = "B:";
  const auto unmarked = [&](const std::string& name) {
    return name.rfind(kMarkB, 0) == 0 ? name.substr(kMarkB.size()) : name;
  };
  hostsim::SimulatedHost host(false);
  HashTable a, b;
  a.Init(table_kind::kText, table_kind::kInt32);
  b.Init(table_kind::kText, table_kind::kInt32);
  for (const std::string& name : {kLog, kAccounts, kMay, kOnline}) {
    host.Offer(name, hostsim::Convention::kCdecl);
    host.Offer(kMarkB + name, hostsim::Convention::kStdcall);
  }
  for (const hostsim::OfferedFunction& f : host.Functions()) {
    (unmarked(f.name) == f.name ? a : b).Set(unmarked(f.name), static_cast<int32_t>(f.address));
  }
  const std::string table_a = BytesToHexText(a.Serialize().value_or(ByteBuffer()));
  const std::string table_b = BytesToHexText(b.Serialize().value_or(ByteBuffer()));
  std::string list;
  std::vector<std::string> pass = {kAccounts};  // the worker's calls in one pass
  for (const char* account : {"101", "102", "103", "104", "105"}) {
    list += std::string(list.empty() ? "{\"" : ",\"") + account + "\":{\"附加信息\":\"正在执行缓存登录\"}";
    pass.insert(pass.end(), {kMay, kOnline});
  }
  list += "}";
  for (const std::string& mark : {std::string(), kMarkB}) {
    host.SetReply(mark + kAccounts, hostsim::ScriptedReply::Text(BytesToHexText(ByteBuffer(list.begin(), list.end()))));
    host.SetReply(mark + kMay, hostsim::ScriptedReply::Text("01"));
  }

  constexpr int kBursts = 5, kBurst = 60;
  const UniqueEvent burst_may_begin(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  const UniqueEvent burst_began(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  std::atomic<int> bursts_to_begin{0};
  std::atomic<bool> burst_beginning{false};
  host.SetCallObserver([&](const hostsim::HostCall& call) {
    if (unmarked(call.name) != kMay || bursts_to_begin <= 0) return;
    --bursts_to_begin;
    SetEvent(burst_may_begin.Get());
    WaitForSingleObject(burst_began.Get(), 2000);
  });
  host.SetTableObserver([&](int) {
    if (burst_beginning.exchange(false)) SetEvent(burst_began.Get());
  });
  const auto handshake = [](hostsim::PluginHost& plugin) {
    plugin.Init(reinterpret_cast<hostsim::PluginHost::TableCallback>(hostsim::SimulatedHost::TableCallbackAddress()));
  };
  const auto calls_through_b = [&] {
    int n = 0;
    for (const hostsim::HostCall& call : host.Calls()) n += unmarked(call.name) != call.name;
    return n;
  };

  for (int run = 0; run < 5; ++run) {
    test::TempFolder folder;
    hostsim::PluginHost plugin(folder.CopyDllWithoutDelays());
    ASSERT_TRUE(plugin.ok()) << plugin.error();
    host.SetTableText(table_a);
    handshake(plugin);
    host.ClearCalls();
    bursts_to_begin = kBursts;
    plugin.Enable();
    for (int burst = 0; burst < kBursts; ++burst) {
      if (WaitForSingleObject(burst_may_begin.Get(), 10000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "run " << run << ": no call to begin burst " << burst << " in";
        break;
      }
      burst_beginning = true;
      for (int i = 0; i < kBurst; ++i) {
        host.SetTableText(i % 2 == 0 ? table_a : table_b);
        handshake(plugin);
      }
    }
    const int through_b_before = calls_through_b();
    for (const test::Stopwatch watch; calls_through_b() == through_b_before && watch.Ms() < 10000;) {
      Sleep(1);
    }
    plugin.Unload();
    plugin.Free();

    const std::vector<hostsim::HostCall> calls = host.Calls();
    int through_b = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
      through_b += unmarked(calls[i].name) != calls[i].name;
      // The start line and the settings line, then the passes.
      const std::string& expected = i < 2 ? kLog : pass[(i - 2) % pass.size()];
      ASSERT_EQ(unmarked(calls[i].name), expected) << "run " << run << ", call " << i;
      ASSERT_EQ(calls[i].signature, kSignature) << "run " << run << ", call " << i;
    }
    EXPECT_GT(through_b, through_b_before) << "run " << run;            // B after the last handshake
    EXPECT_LT(through_b, static_cast<int>(calls.size())) << "run " << run;  // A before the first
  }
  host.SetCallObserver(nullptr);
  host.SetTableObserver(nullptr);
}
