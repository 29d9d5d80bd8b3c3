// Speed and memory of HashTable against std::unordered_map<std::string,
// uint32_t>, on 100,000 random text keys and on the 102 host function names:
// Get and Set per second, and committed bytes per entry, printed as figures
// and ratios of one run.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "../tests/test_support.h"
#include "base/processor_features.h"
#include "table/hash_table.h"

namespace {

// The host function names, in slot order.
const char* const kHostFunctionNames[] = {
    "输出日志", "UinToUid", "UidToUin", "缓存_取QQ昵称", "缓存_取群聊名称", "好友_处理验证请求", "好友_删除",
    "好友_点赞名片", "好友_置特别关心", "好友_置消息免打扰", "群聊_退出", "群聊_邀请好友", "群聊_移出成员",
    "群聊_处理验证请求", "群聊_处理验证请求_过滤", "群聊_取离线文件下载链接", "群聊_取异常成员列表",
    "群聊_取成员列表", "群聊_置名称", "群聊_置备注", "发送消息_群聊", "发送消息_临时", "发送消息_好友",
    "自身_取Cookies", "群聊_置全体禁言", "群聊_限制成员发言频率", "群聊_置成员名片", "群聊_置管理员",
    "群聊_打卡", "取框架QQ", "自身_取Clientkey", "群聊_置禁言成员", "自身_取好友列表", "自身_取群聊列表",
    "群聊_取管理员列表", "群聊_撤回消息", "群聊_设置专属头衔", "登录_扫码方式_拉取二维码",
    "登录_扫码方式_查询二维码", "群聊_取成员信息", "自身_取陌生人昵称", "自身_取陌生人等级",
    "登录_密码方式_添加账号", "登录_密码方式_登录账号", "登录_密码方式_获取滑块链接_官方",
    "登录_密码方式_提交滑块Ticket", "登录_密码方式_获取滑块链接_代理", "登录_密码方式_获取滑块Ticket_代理",
    "登录_密码方式_设备锁_发送手机验证码", "登录_密码方式_设备锁_提交手机验证码", "群聊_取群聊信息",
    "取框架名称", "取框架版本", "群聊_发布公告", "自身_发布说说", "好友_置备注", "自身_发布个性签名",
    "群聊_分享音乐", "好友_分享音乐", "群聊_置消息提醒方式", "好友_取验证请求列表_过滤",
    "好友_处理验证请求_过滤", "自身_修改昵称", "自身_取空间最新动态", "好友_点赞说说", "好友_拍一拍",
    "群聊_拍一拍", "群聊_取幸运字符可抽取次数", "好友_取幸运字符可抽取次数", "群聊_抽幸运字符",
    "好友_抽幸运字符", "群聊_AI声聊", "登录_密码方式_扫码辅助登录", "登录_密码方式_扫码辅助登录_心跳",
    "群聊_领取红包A", "发送功能包", "账号_可否二次登录", "账号_上线", "账号_离线", "账号_删除",
    "群聊_上传图片", "好友_上传图片", "群聊_上传视频", "好友_上传视频", "好友_上传语音", "群聊_上传语音",
    "群聊_收钱_指定金额", "群聊_取语音下载链接", "好友_取语音下载链接", "群聊_取小视频下载链接",
    "好友_取小视频下载链接", "发送卡片_群聊", "群聊_取分享卡片", "群聊_回应表情",
    "登录_密码方式_身份验证_上传参数1", "登录_密码方式_身份验证_上传参数2",
    "登录_密码方式_身份验证_我已发送短信", "群聊_发送离线文件", "好友_发送离线文件", "自身_更新头像",
    "群聊_更新头像", "自身_取等级加速情况",
};
static_assert(sizeof kHostFunctionNames / sizeof kHostFunctionNames[0] == 102);

double Seconds() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Distinct keys of 6 to 24 bytes: four characters spell the index, the rest is
// random. Nothing is freed while they are made, so the memory figures that
// follow see no reused blocks.
std::vector<std::string> RandomKeys(size_t n) {
  std::mt19937 random(12345);
  const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
  const size_t letters = sizeof alphabet - 1;
  std::vector<std::string> keys;
  keys.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    std::string key(6 + random() % 19, ' ');
    for (char& c : key) c = alphabet[random() % letters];
    for (size_t d = 0, v = i; d < 4; ++d, v /= letters) key[d] = alphabet[v % letters];
    keys.push_back(std::move(key));
  }
  return keys;
}

class TableUnderTest {
 public:
  TableUnderTest() { table_.Init(table_kind::kText, table_kind::kInt32); }
  void Set(const std::string& key, uint32_t value) { table_.Set(key, static_cast<int32_t>(value)); }
  uint32_t Get(const std::string& key) const {
    bool found;
    return static_cast<uint32_t>(table_.Get(key, found).AsInt32());
  }

 private:
  HashTable table_;
};

class MapUnderTest {
 public:
  void Set(const std::string& key, uint32_t value) { map_[key] = value; }
  uint32_t Get(const std::string& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? 0 : it->second;
  }

 private:
  std::unordered_map<std::string, uint32_t> map_;
};

// Committed bytes per entry of `copies` containers holding all keys. The
// containers stay alive in `held`, so that no memory freed by one measurement
// is reused by the next.
template <typename Container>
double BytesPerEntry(const std::vector<std::string>& keys, int copies, std::vector<std::unique_ptr<Container>>& held) {
  const uint64_t before = test::CommittedPrivateBytes();
  for (int i = 0; i < copies; ++i) {
    held.push_back(std::make_unique<Container>());
    for (size_t k = 0; k < keys.size(); ++k) held.back()->Set(keys[k], static_cast<uint32_t>(k));
  }
  return static_cast<double>(test::CommittedPrivateBytes() - before) / static_cast<double>(keys.size() * copies);
}

// Seconds per Set: fresh containers filled from empty (creation and
// destruction included).
template <typename Container>
double SetSeconds(const std::vector<std::string>& keys, int repeats) {
  const double start = Seconds();
  for (int r = 0; r < repeats; ++r) {
    Container c;
    for (size_t i = 0; i < keys.size(); ++i) c.Set(keys[i], static_cast<uint32_t>(i));
  }
  return (Seconds() - start) / (static_cast<double>(keys.size()) * repeats);
}

// Seconds per Get of every key, in shuffled order.
template <typename Container>
double GetSeconds(const Container& c, const std::vector<std::string>& lookups, int repeats, uint64_t& sum) {
  const double start = Seconds();
  for (int r = 0; r < repeats; ++r) {
    for (const std::string& key : lookups) sum += c.Get(key);
  }
  return (Seconds() - start) / (static_cast<double>(lookups.size()) * repeats);
}

struct KeySet {
  const char* title;
  std::vector<std::string> keys;
  int copies;       // containers held for the memory figure
  int set_repeats;  // fresh containers per timed Set round
  int get_repeats;  // passes over the keys per timed Get round
};

struct Row {
  const char* name;
  double get = 1e9, set = 1e9, bytes = 0;
};

void SetHashForm(bool crc) {
  ProcessorFeatures features = ThisProcessor();
  features.sse42 = features.sse42 && crc;
  OverrideProcessorFeaturesForTest(features);
}

void Print(const KeySet& set, const Row rows[3]) {
  std::printf("%s (%zu keys)\n", set.title, set.keys.size());
  std::printf("  %-28s %12s %12s %9s   %s\n", "", "Get/s", "Set/s", "B/entry", "ratio to the map: Get, Set, memory");
  for (int i = 0; i < 3; ++i) {
    std::printf("  %-28s %12.0f %12.0f %9.1f", rows[i].name, 1 / rows[i].get, 1 / rows[i].set, rows[i].bytes);
    if (i > 0) {
      std::printf("   %.2f, %.2f, %.2f", rows[0].get / rows[i].get, rows[0].set / rows[i].set,
                  rows[i].bytes / rows[0].bytes);
    }
    std::printf("\n");
  }
}

}  // namespace

int main() {
  const ProcessorFeatures& usable = UsableFeatures();
  std::printf("processor: SSE2 %d, SSE4.2 %d, AVX2 %d\n\n", usable.sse2, usable.sse42, usable.avx2);
  KeySet sets[2] = {
      {"random text keys, 6 to 24 bytes", RandomKeys(100000), 1, 1, 1},
      {"host function names", std::vector<std::string>(std::begin(kHostFunctionNames), std::end(kHostFunctionNames)),
       100, 1000, 1000},
  };
  Row rows[2][3] = {{{"std::unordered_map"}, {"HashTable, CRC-32C"}, {"HashTable, multiply by 31"}},
                    {{"std::unordered_map"}, {"HashTable, CRC-32C"}, {"HashTable, multiply by 31"}}};

  // Memory first, before any container has freed anything.
  {
    std::vector<std::unique_ptr<MapUnderTest>> maps;
    std::vector<std::unique_ptr<TableUnderTest>> tables;
    for (int s = 0; s < 2; ++s) rows[s][0].bytes = BytesPerEntry(sets[s].keys, sets[s].copies, maps);
    for (int s = 0; s < 2; ++s) {
      rows[s][1].bytes = rows[s][2].bytes = BytesPerEntry(sets[s].keys, sets[s].copies, tables);
    }
  }

  // Speed: rounds interleave the three containers, and each keeps its best
  // round, so that a busy machine slows all of them alike. Gets are timed
  // before Sets, whose fresh containers would leave the caches cold.
  uint64_t sum = 0;
  for (int s = 0; s < 2; ++s) {
    std::vector<std::string> lookups = sets[s].keys;
    std::shuffle(lookups.begin(), lookups.end(), std::mt19937(99));
    MapUnderTest map;
    TableUnderTest* tables[2];
    for (int form = 0; form < 2; ++form) {
      SetHashForm(form == 0);
      tables[form] = new TableUnderTest();
      for (size_t k = 0; k < sets[s].keys.size(); ++k) tables[form]->Set(sets[s].keys[k], static_cast<uint32_t>(k));
    }
    for (size_t k = 0; k < sets[s].keys.size(); ++k) map.Set(sets[s].keys[k], static_cast<uint32_t>(k));
    for (int round = 0; round < 25; ++round) {
      rows[s][0].get = std::min(rows[s][0].get, GetSeconds(map, lookups, sets[s].get_repeats, sum));
      for (int form = 0; form < 2; ++form) {
        Row& row = rows[s][1 + form];
        row.get = std::min(row.get, GetSeconds(*tables[form], lookups, sets[s].get_repeats, sum));
      }
    }
    for (int round = 0; round < 25; ++round) {
      rows[s][0].set = std::min(rows[s][0].set, SetSeconds<MapUnderTest>(sets[s].keys, sets[s].set_repeats));
      for (int form = 0; form < 2; ++form) {
        SetHashForm(form == 0);
        Row& row = rows[s][1 + form];
        row.set = std::min(row.set, SetSeconds<TableUnderTest>(sets[s].keys, sets[s].set_repeats));
      }
    }
    RestoreProcessorFeaturesForTest();
    delete tables[0];
    delete tables[1];
    Print(sets[s], rows[s]);
    std::printf("\n");
  }
  if (sum == 42) std::printf(" ");  // keeps the lookups
  return 0;
}
