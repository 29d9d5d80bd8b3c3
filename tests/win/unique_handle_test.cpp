// UniqueHandle: every handle it is given is closed exactly once, by whoever
// owns it last, and never the empty value of its kind.
#include "win/unique_handle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what it closes instead of closing anything; -1 means "no handle".
struct CountedTraits {
  using Handle = int;
  static std::vector<int> closed;
  static Handle Empty() noexcept { return -1; }
  static void Close(Handle h) noexcept { closed.push_back(h); }
};
std::vector<int> CountedTraits::closed;
using Counted = UniqueHandle<CountedTraits>;

class UniqueHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { CountedTraits::closed.clear(); }
  static const std::vector<int>& Closed() { return CountedTraits::closed; }
};

TEST_F(UniqueHandleTest, ClosesEachHandleOnceWhateverItsOwnersDo) {
  {
    Counted a(1);
    Counted b(std::move(a));  // the handle moves, nothing is closed
    EXPECT_FALSE(a);
    EXPECT_EQ(b.Get(), 1);
    Counted c(2);
    c = std::move(b);  // 2 is closed, 1 moves on
    EXPECT_EQ(Closed(), (std::vector<int>{2}));
    Counted& same = c;
    c = std::move(same);  // moving onto itself keeps the handle
    EXPECT_EQ(c.Get(), 1);
    c.Reset(3);  // 1 is closed
    EXPECT_EQ(Closed(), (std::vector<int>{2, 1}));
    EXPECT_EQ(c.Release(), 3);  // given up: the caller closes it
    EXPECT_FALSE(c);
    *c.ReceiveAddress() = 4;  // filled like an out-parameter
    *c.ReceiveAddress() = 5;  // the handle held before is closed first
    EXPECT_EQ(Closed(), (std::vector<int>{2, 1, 4}));
    Counted empty;
    empty.Reset();
  }  // 5 is closed at scope end; the empty owners close nothing
  EXPECT_EQ(Closed(), (std::vector<int>{2, 1, 4, 5}));
}

TEST(UniqueKernelHandles, CloseTheRealHandleAndKnowTheirEmptyValue) {
  HANDLE raw = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(raw, nullptr);
  {
    const UniqueEvent event(raw);
    DWORD flags = 0;
    EXPECT_TRUE(GetHandleInformation(raw, &flags));
  }
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(raw, &flags));  // closed with its owner

  // A failed CreateFile gives INVALID_HANDLE_VALUE, which is "no file".
  const UniqueFileHandle missing(
      CreateFileA("Z:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(missing);
  EXPECT_FALSE(UniqueFileHandle());
  EXPECT_EQ(UniqueFileHandle().Get(), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(UniqueThread());
  EXPECT_EQ(UniqueThread().Get(), nullptr);
}

}  // namespace
