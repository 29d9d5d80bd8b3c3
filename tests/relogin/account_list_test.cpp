// The account list as the worker reads it: which members are accounts, which
// of them are candidates, in what order, and a read that is asked to stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relogin/account_list.h"

namespace {

const std::string kCached = "正在执行缓存登录";

bool IsCached(std::string_view info) { return info == kCached; }

// The members of `json` as "<number>" for a candidate, "<number>-" for an
// account that is not one, "skip" for a member that is no account.
std::vector<std::string> Read(const std::string& json) {
  std::vector<ListedAccount> accounts;
  EXPECT_TRUE(ReadAccountList(json, IsCached, [] { return true; }, accounts));
  std::vector<std::string> out;
  for (const ListedAccount& a : accounts) {
    out.push_back(a.number == 0 ? "skip" : std::to_string(a.number) + (a.candidate ? "" : "-"));
  }
  return out;
}

std::string Member(const std::string& name) {
  std::string member = "\"";
  member.append(name).append("\":{\"附加信息\":\"").append(kCached).append("\"}");
  return member;
}

// An object of the given members' texts.
std::string Object(const std::vector<std::string>& members) {
  std::string json = "{";
  for (const std::string& member : members) json.append(json.size() > 1 ? "," : "").append(member);
  return json.append("}");
}

TEST(AccountList, OnlyCanonicalNumbersAreAccounts) {
  const struct {
    const char* name;  // as written in the JSON text
    const char* read;
  } cases[] = {
      {"10001", "10001"},
      {"1", "1"},
      {"9223372036854775807", "9223372036854775807"},  // 2^63 - 1
      {"\\u0031\\u0030", "10"},                          // escapes are read first
      {"010001", "skip"},
      {"0010001", "skip"},
      {"0", "skip"},
      {"10001x", "skip"},
      {" 10001", "skip"},
      {"10001 ", "skip"},
      {"+10001", "skip"},
      {"-1", "skip"},
      {"9223372036854775808", "skip"},  // 2^63
      {"99999999999999999999", "skip"},
      {"abc", "skip"},
      {"", "skip"},
      {"__proto__", "skip"},
      {"constructor", "skip"},
      {"1e3", "skip"},
      {"１２", "skip"},  // full-width digits
      {"1']; da['2", "skip"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(Object({Member(c.name)})), std::vector<std::string>{c.read}) << c.name;
  }
}

// The list: with every name read as a number, 10001 was asked about
// six times, and account 0 came online for two names.
TEST(AccountList, NamesThatReadAsOneAccountAskAboutItOnce) {
  std::vector<std::string> members;
  for (const char* name : {"10001", "010001", "0010001", "10001x", " 10001", "+10001", "9223372036854775807",
                           "09223372036854775807", "-1", "abc", "__proto__", "constructor"}) {
    members.push_back(Member(name));
  }
  const std::string json = Object(members);
  const std::vector<std::string> expected = {"10001", "skip", "skip", "skip", "skip", "skip",
                                             "9223372036854775807", "skip", "skip", "skip", "skip", "skip"};
  EXPECT_EQ(Read(json), expected);
}

TEST(AccountList, OnlyATextExtraInformationMakesACandidate) {
  const struct {
    const char* value;  // of the account's member
    const char* read;
  } cases[] = {
      {"{\"附加信息\":\"正在执行缓存登录\"}", "7"},
      {"{\"昵称\":\"a\",\"附加信息\":\"正在执行缓存登录\",\"x\":[1,{\"附加信息\":2}]}", "7"},
      {"{\"附加信息\":\"\\u6b63\\u5728\\u6267\\u884c\\u7f13\\u5b58\\u767b\\u5f55\"}", "7"},  // escaped
      {"{\"附加信息\":[\"正在执行缓存登录\"]}", "7-"},
      {"{\"附加信息\":{\"0\":\"正在执行缓存登录\"}}", "7-"},
      {"{\"附加信息\":1}", "7-"},
      {"{\"附加信息\":null}", "7-"},
      {"{\"附加信息\":\"正在执行缓存登录 \"}", "7-"},
      {"{\"附加信息\":\"正在执行缓存登录\",\"附加信息\":\"在线\"}", "7-"},  // the last one counts
      {"{\"附加信息\":\"在线\",\"附加信息\":\"正在执行缓存登录\"}", "7"},
      {"{\"附加信息\\u0000x\":\"正在执行缓存登录\"}", "7"},  // the name is cut at U+0000
      {"{\"x\":{\"附加信息\":\"正在执行缓存登录\"}}", "7-"},   // deeper down
      {"[{\"附加信息\":\"正在执行缓存登录\"}]", "7-"},
      {"\"正在执行缓存登录\"", "7-"},
      {"{}", "7-"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(Object({std::string("\"7\":").append(c.value)})), std::vector<std::string>{c.read}) << c.value;
  }
}

// Runs of Chinese text longer than a slice, across every slice end: the
// text is cut between whole characters, so the accounts after it read right.
TEST(AccountList, LongRunsOfChineseTextAreCutBetweenCharacters) {
  std::string nickname;
  for (int i = 0; i < 1200000; ++i) nickname += "附";  // 2.4 MB, no byte below 0x40
  const std::string json = Object({"\"1\":{\"昵称\":\"" + nickname + "\"}", Member("2"), "\"3\":{\"昵称\":\"x" +
                                   nickname + "\",\"附加信息\":\"" + kCached + "\"}"});
  EXPECT_EQ(Read(json), (std::vector<std::string>{"1-", "2", "3"}));
}

TEST(AccountList, EachNameOnceWhereItFirstCameWithItsLastValue) {
  EXPECT_EQ(Read(Object({Member("3"), "\"1\":{}", Member("2"), "\"3\":{\"附加信息\":\"在线\"}", Member("1"),
                         "\"1\\u0000\":{}", "\"abc\":{}", "\"abc\":{}"})),
            (std::vector<std::string>{"3-", "1-", "2", "skip"}));
}

// Half a million names of each kind that is no account, as written and with
// an escape, each written again in the other form after an account: each is
// listed once, where it first came.
TEST(AccountList, ManyNamesThatAreNoAccountAreEachListedOnce) {
  constexpr int kNames = 500000;
  std::string json = "{";
  const auto add = [&json](const std::string& name) {
    json.append(json.size() > 1 ? ",\"" : "\"").append(name).append("\":{}");
  };
  for (int i = 0; i < kNames; ++i) {
    add("n" + std::to_string(i));
    add("\\u006d" + std::to_string(i));  // m<i>
  }
  json.append(",").append(Member("1"));
  for (int i = 0; i < kNames; ++i) {
    add("\\u006e" + std::to_string(i));
    add("m" + std::to_string(i));
  }
  json += "}";
  std::vector<std::string> expected(2 * kNames, "skip");
  expected.push_back("1");
  EXPECT_EQ(Read(json), expected);
}

TEST(AccountList, WhatIsNotAListOfAccountsListsNothing) {
  for (const char* json : {"", "null", "[]", "[" "{\"1\":{}}" "]", "\"x\"", "5", "{\"1\":{}", "{\"1\":{}}x",
                           "{'1':{}}"}) {
    EXPECT_TRUE(Read(json).empty()) << json;
  }
  EXPECT_TRUE(Read("{}").empty());
}

// A read asked to stop ends at its next look, the widening's or the check's;
// it looks at least once per 64 K code units.
TEST(AccountList, AReadAskedToStopEndsAtItsNextLook) {
  std::vector<std::string> members;
  for (int i = 0; i < 200000; ++i) members.push_back(Member(std::to_string(100000 + i)));
  const std::string json = Object(members);
  int looks = 0;
  std::vector<ListedAccount> accounts;
  ASSERT_TRUE(ReadAccountList(json, IsCached, [&] { return ++looks, true; }, accounts));
  EXPECT_EQ(accounts.size(), 200000u);
  EXPECT_GE(looks, static_cast<int>(json.size() / 2 / 65536));
  for (const int stop_at : {1, 3, looks / 2, looks}) {
    int n = 0;
    EXPECT_FALSE(ReadAccountList(json, IsCached, [&] { return ++n < stop_at; }, accounts)) << stop_at;
    EXPECT_EQ(n, stop_at);
  }
}

}  // namespace
