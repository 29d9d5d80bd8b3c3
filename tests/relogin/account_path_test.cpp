// Account member names into extra-information paths: the plain form, and no
// path for a name that could change what the path names.
#include <gtest/gtest.h>

#include "relogin/account_path.h"

namespace {

TEST(AccountInfoPath, WrapsTheNameInABracketStep) {
  EXPECT_EQ(AccountInfoPath("10001"), "['10001'].附加信息");
  EXPECT_EQ(AccountInfoPath("4294967296"), "['4294967296'].附加信息");
  EXPECT_EQ(AccountInfoPath(""), "[''].附加信息");
  EXPECT_EQ(AccountInfoPath("a b-c"), "['a b-c'].附加信息");
  // GBK characters whose trail byte is 0x5C or 0x5D: no backslash, no bracket.
  EXPECT_EQ(AccountInfoPath("\x95\x5C\x81\x5D"), "['\x95\x5C\x81\x5D'].附加信息");
}

TEST(AccountInfoPath, RefusesNamesThatCouldLeaveTheBracketStep) {
  const char* const unsafe[] = {
      "1'",   "']; da = 1; x['", "1\"",  "1]",    "[1",   "1\\", "1\\'",
      "1\n2", "1\r",             "1\t",  "\x7F", "\x80", "\xFF",
      "\x81",        // a lead byte without its trail
      "\x81'",       // ... or with a quote where the trail belongs
      "\x81\x20",
  };
  for (const char* name : unsafe) EXPECT_EQ(AccountInfoPath(name), std::nullopt) << name;
  EXPECT_EQ(AccountInfoPath(std::string("1\0'", 3)), std::nullopt);
}

}  // namespace
