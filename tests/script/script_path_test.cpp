/*
 * Pins down which paths ChainForStatement turns into statement text and which it refuses with an
 * empty optional: names, decimal indexes and quoted names pass, with an index's leading zeros
 * dropped.
 */
#include "script/script_path.h"

#include <gtest/gtest.h>

namespace {

TEST(ChainForStatement, AcceptsChainsOfAccessSteps) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"x", L"x"},
      {L"x.y", L"x.y"},
      {L"list[0].name", L"list[0].name"},
      {L"['123'].附加信息", L"['123'].附加信息"},
      {L"[\"a'b\"]", L"[\"a'b\"]"},
      {L"['a\"b[]'].c", L"['a\"b[]'].c"},
      {L"['']", L"['']"},
      {L"[' ;)(+']", L"[' ;)(+']"},
      {L"$a._b1.Ωmega", L"$a._b1.Ωmega"},
      {L"da.x", L"da.x"},
      {L"[0][12]", L"[0][12]"},
      {L"x[010]", L"x[10]"},  // decimal, not octal
      {L"x[00]", L"x[0]"},
  };
  for (const auto& [path, statement] : cases) {
    const auto got = ChainForStatement(path);
    // Must stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, statement);
  }
}

TEST(ChainForStatement, RefusesEverythingElse) {
  // The NUL case passes its length, 3: built from the bare literal it would end at the NUL and
  // become x, which is accepted.
  const std::wstring cases[] = {
      L"", L"1x", L".x", L"x.", L"x..y", L"x.1", L"x[]", L"x[ 0]", L"x[-1]", L"x[1.5]", L"x[0x1]", L"[x]",
      L"x['a]", L"x['a\\']", L"x['a\\'b']", L"x[\"a\"", L"x['a'", L"x['a']y", L"x['a'] ", L"x['a\"]",
      L"x y", L" x", L"x ", L"x\ty", L"x\ny", L"x\x3000y", L"x\x2028y", L"x\x00a0y", L"x;y", L"x()",
      L"x+y", L"x-y", L"x=1", L"x,y", L"!x", L"x?y:z", L"(x)", L"x'", L"'x'", L"\"x\"", L"x\\u0041",
      std::wstring(L"x\0y", 3), L"x/*c*/", L"x//c", L"x\xFF08y\xFF09",  // full-width parentheses
  };
  // path refers into the array, so the address difference prints the failing case's index.
  for (const auto& path : cases) EXPECT_FALSE(ChainForStatement(path).has_value()) << &path - cases;
}

}  // namespace
