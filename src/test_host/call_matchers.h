// GoogleMock matchers for the test host's recorded calls:
//
//   EXPECT_THAT(host.Calls(), Contains(SentGroupMessage(10001, 123, "pong")));
//   EXPECT_THAT(host.Calls(), Contains(CallTo("BringOnline", Arg("account", 10001))));
//   EXPECT_THAT(host.CallsTo("OutputLog"), ElementsAre(Logged("on"), Logged(HasSubstr("off"))));
//   EXPECT_THAT(call, Arg("text", "pong"));
//
// CallTo names the function by its host name or HostApi method; its
// arguments by the catalogue's names (account, group, text, ...), as a
// decoded call and a scenario's expect-call name them. A function or
// argument name that does not exist throws std::invalid_argument when the
// matcher is made, with the closest name ("did you mean").
//
// Arg takes a value: a number, or a text (GBK, as the literals of the
// plug-in's sources are). NumberArg and TextArg take a value or any matcher
// of a number (int64_t) or of a text (GbkText): NumberArg("group", Gt(100)),
// TextArg("text", HasSubstr("天气")). The shortcuts (SentGroupMessage, ...)
// take a value or a matcher for each argument.
//
// A failing expectation prints the calls as the simulator does (UTF-8) and
// says, for the closest ones, which argument differed.
#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "test_host/test_host.h"
#include "win/gbk_utf16.h"

namespace call_matchers_detail {

// One named argument and what it must be.
struct ArgCheck {
  std::string name;
  std::optional<testing::Matcher<int64_t>> number;
  std::optional<testing::Matcher<const GbkText&>> text;
  std::string shown;  // an exact text as people read it (UTF-8); "" for a matcher's own words
};

// "account", "text" and the like, described for a failure message.
void Describe(const ArgCheck& check, std::ostream* os);
// Whether the call's argument passes the check; why not, into `why`.
bool Check(const TestHost::Call& call, const ArgCheck& check, std::string& why);
// The catalogue line a matcher names; std::invalid_argument with "did you
// mean" when there is none, or when an argument name is not the function's.
const HostFunction& FunctionFor(std::string_view function, const std::vector<ArgCheck>& checks);

class CallMatcher : public testing::MatcherInterface<const TestHost::Call&> {
 public:
  CallMatcher(const HostFunction* function, std::vector<ArgCheck> checks)
      : function_(function), checks_(std::move(checks)) {}

  bool MatchAndExplain(const TestHost::Call& call, testing::MatchResultListener* listener) const override;
  void DescribeTo(std::ostream* os) const override;
  void DescribeNegationTo(std::ostream* os) const override;

 private:
  const HostFunction* function_;  // null: a call of any function
  std::vector<ArgCheck> checks_;
};

}  // namespace call_matchers_detail

// A check of one named argument, itself a matcher of a call.
class CallArgument {
 public:
  explicit CallArgument(call_matchers_detail::ArgCheck check) : check_(std::move(check)) {}
  const call_matchers_detail::ArgCheck& check() const { return check_; }
  operator testing::Matcher<const TestHost::Call&>() const {
    return testing::MakeMatcher(new call_matchers_detail::CallMatcher(nullptr, {check_}));
  }

 private:
  call_matchers_detail::ArgCheck check_;
};

template <typename M>
CallArgument NumberArg(std::string_view name, M matcher) {
  return CallArgument({std::string(name), testing::MatcherCast<int64_t>(matcher), std::nullopt, ""});
}

template <typename M>
CallArgument TextArg(std::string_view name, M matcher) {
  if constexpr (std::is_convertible_v<M, std::string_view>) {
    const GbkText text{std::string_view(matcher)};
    return CallArgument({std::string(name), std::nullopt, testing::Eq(text), "is \"" + GbkToUtf8(text) + "\""});
  } else {
    return CallArgument({std::string(name), std::nullopt, testing::MatcherCast<const GbkText&>(matcher), ""});
  }
}

// A value: a number compares as a number, a text as a text.
template <typename V>
CallArgument Arg(std::string_view name, V value) {
  if constexpr (std::is_integral_v<V>) {
    return NumberArg(name, static_cast<int64_t>(value));
  } else {
    static_assert(std::is_convertible_v<V, std::string_view>,
                  "Arg takes a number or a text; a matcher goes to NumberArg or TextArg");
    return TextArg(name, GbkText(std::string_view(value)));
  }
}

// A call of `function` whose named arguments pass every check given.
template <typename... Checks>
testing::Matcher<const TestHost::Call&> CallTo(std::string_view function, Checks... checks) {
  std::vector<call_matchers_detail::ArgCheck> list = {CallArgument(checks).check()...};
  const HostFunction& f = call_matchers_detail::FunctionFor(function, list);
  return testing::MakeMatcher(new call_matchers_detail::CallMatcher(&f, std::move(list)));
}

// The messages and the log line, each argument a value or a matcher.
template <typename A, typename G, typename T>
testing::Matcher<const TestHost::Call&> SentGroupMessage(A account, G group, T text) {
  return CallTo("SendGroupMessage", NumberArg("account", account), NumberArg("group", group), TextArg("text", text));
}
template <typename A, typename F, typename T>
testing::Matcher<const TestHost::Call&> SentFriendMessage(A account, F friend_account, T text) {
  return CallTo("SendFriendMessage", NumberArg("account", account), NumberArg("friend_account", friend_account),
                TextArg("text", text));
}
template <typename A, typename G, typename M, typename T>
testing::Matcher<const TestHost::Call&> SentTempMessage(A account, G group, M member, T text) {
  return CallTo("SendTempMessage", NumberArg("account", account), NumberArg("group", group),
                NumberArg("member", member), TextArg("text", text));
}
template <typename T>
testing::Matcher<const TestHost::Call&> Logged(T text) {
  return CallTo("OutputLog", TextArg("text", text));
}

// ---- out of line, here so that the kit's libraries need no GoogleMock ----

namespace call_matchers_detail {

inline bool IsNumberKind(WireKind kind) {
  return kind == WireKind::kI16 || kind == WireKind::kI32 || kind == WireKind::kI64 || kind == WireKind::kBool8;
}

inline void Describe(const ArgCheck& check, std::ostream* os) {
  *os << check.name << " ";
  if (!check.shown.empty()) {
    *os << check.shown;
  } else if (check.number) {
    check.number->DescribeTo(os);
  } else if (check.text) {
    check.text->DescribeTo(os);
  }
}

inline bool Check(const TestHost::Call& call, const ArgCheck& check, std::string& why) {
  const TestHost::Value* value = call.Find(check.name);
  if (!value) {
    why = call.NoArgument(check.name);
    return false;
  }
  if (!value->present) {
    why = check.name + " is missing: the packet ends before it";
    return false;
  }
  testing::StringMatchResultListener inner;
  if (check.number) {
    if (!IsNumberKind(value->kind)) {
      why = check.name + " is not a number (TextArg takes a text)";
      return false;
    }
    if (check.number->MatchAndExplain(value->number, &inner)) return true;
    why = check.name + " is " + std::to_string(value->number);
  } else {
    if (!IsTextKind(value->kind)) {
      why = check.name + " is not a text (NumberArg takes a number)";
      return false;
    }
    if (check.text->MatchAndExplain(value->text, &inner)) return true;
    why = check.name + " is \"" + GbkToUtf8(value->text) + "\"";
  }
  if (!inner.str().empty()) why += ", " + inner.str();
  return false;
}

inline const HostFunction& FunctionFor(std::string_view function, const std::vector<ArgCheck>& checks) {
  const HostFunction* f = &TestHost::Function(function);
  TestHost::Call shape;  // the function's argument names, for the message
  shape.function = f;
  shape.name = f->name;
  for (int i = 0; i < f->items.count; ++i) shape.arguments.push_back({f->items.name[i], {}});
  for (const ArgCheck& check : checks) {
    if (!shape.Find(check.name)) throw std::invalid_argument("TestHost: " + shape.NoArgument(check.name));
  }
  return *f;
}

inline bool CallMatcher::MatchAndExplain(const TestHost::Call& call, testing::MatchResultListener* listener) const {
  if (function_ && call.function != function_) {
    *listener << "a call of another function";
    return false;
  }
  for (const ArgCheck& check : checks_) {
    std::string why;
    if (!Check(call, check, why)) {
      *listener << why;
      return false;
    }
  }
  return true;
}

inline void CallMatcher::DescribeTo(std::ostream* os) const {
  *os << "is a call";
  if (function_) *os << " of " << GbkToUtf8(function_->name) << " (" << function_->method << ")";
  for (size_t i = 0; i < checks_.size(); ++i) {
    *os << (i == 0 ? " whose " : ", ");
    Describe(checks_[i], os);
  }
}

inline void CallMatcher::DescribeNegationTo(std::ostream* os) const {
  *os << "is not ";
  DescribeTo(os);
}

}  // namespace call_matchers_detail
