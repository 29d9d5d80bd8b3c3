// The exception barrier on its own: what it stops, the one line it hands to
// its report, and that nothing gets past it, not even from the report or
// from building the line.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "failing_new.h"
#include "shell/barrier.h"

namespace {

struct Case {
  const char* what;
  std::function<void()> body;
  const char* line;  // what the report is given (null: nothing)
};

TEST(Barrier, StopsEveryExceptionWithOneLineNamingTheEntryAndTheReason) {
  const Case cases[] = {
      {"completes", [] {}, nullptr},
      {"out of memory", [] { throw std::bad_alloc(); }, "入口未完成（内存不足）"},
      {"a std::exception", [] { throw std::runtime_error("boom"); }, "入口未完成（boom）"},
      {"one without a text", [] { throw std::runtime_error(""); }, "入口未完成（未知异常）"},
      {"not a std::exception", [] { throw 42; }, "入口未完成（未知异常）"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    const bool completed = RunBehindBarrier("入口", [&](const GbkText& line) { lines.push_back(line); }, c.body);
    EXPECT_EQ(completed, c.line == nullptr) << c.what;
    EXPECT_EQ(lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.what;
  }
}

TEST(Barrier, AReportThatThrowsOrALineThatCannotBeBuiltGoesNoFurther) {
  int reports = 0;
  EXPECT_FALSE(RunBehindBarrier(
      "入口",
      [&](const GbkText&) {
        ++reports;
        throw std::runtime_error("the log is gone");
      },
      [] { throw std::bad_alloc(); }));
  EXPECT_EQ(reports, 1);

  // Memory runs out in the body and stays out: the line is never built.
  reports = 0;
  bool completed = true;
  {
    const test::FailingAllocations no_memory(0);
    completed = RunBehindBarrier("入口", [&](const GbkText&) { ++reports; }, [] { std::vector<int> block(100); });
  }
  EXPECT_FALSE(completed);
  EXPECT_EQ(reports, 0);
}

}  // namespace
