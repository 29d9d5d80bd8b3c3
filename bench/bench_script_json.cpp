// The JSON object's share of a re-login pass, against its floor.
//
// A pass is what the worker does with the object: Parse of the account list,
// the root's member names, and one read of every account's 附加信息 by path.
// Its floor is measured in the same run on a bare script control: the engine
// evaluating the same list as a literal (handed over as a string value), plus
// one bare evaluation of "1" per account with the dispatch ID of "Eval"
// cached. The worker itself no longer makes this pass: it reads the list
// once in C++ (relogin/account_list.h), measured here against the same floor.
// Printed:
//   - pass, floor and their ratio at 5,000 and 50,000 accounts, and the
//     worker's read against the floor;
//   - the longest stretch of the worker's read without a look at its stop;
//   - each script call of a pass over 8,000 accounts on its own: the longest
//     one is how long a request to stop can go unseen;
//   - memory (committed private bytes summed with VirtualQuery, since
//     GetProcessMemoryInfo reads 0 under Wine): what a loaded list holds, and
//     what a pass keeps once the next pass has released it, by list size.
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "../tests/script/script_test_support.h"
#include "../tests/test_support.h"
#include "seconds_now.h"
#include "relogin/account_list.h"
#include "relogin/account_path.h"
#include "script/json_literal.h"
#include "script/script_json.h"
#include "win/wide_text.h"

namespace {

const char kCachedLogin[] = "正在执行缓存登录";
const char kLoginFailed[] = "登录失败，缓存未失效，请重新登录";

double Now() { return SecondsNow(); }

double Ms(double seconds) { return seconds * 1000.0; }

struct Pass {
  double parse = 0;
  double names = 0;
  double reads = 0;
  double longest_read = 0;
  int accounts = 0;
  int candidates = 0;
  double Total() const { return parse + names + reads; }
};

// One pass on `json`, whose Parse releases the list of the pass before. With
// `time_each_read`, the longest read is found too (the clock costs a little
// on every read then).
Pass WorkerPass(ScriptJson& json, const GbkText& list, std::vector<GbkText>& names, bool time_each_read = false) {
  Pass pass;
  double t = Now();
  json.Parse(list);
  pass.parse = Now() - t;

  t = Now();
  json.GetMemberNames(names);
  pass.names = Now() - t;
  pass.accounts = static_cast<int>(names.size());

  const double reads_start = Now();
  for (const GbkText& name : names) {
    const std::optional<GbkText> path = AccountInfoPath(name);
    if (!path) continue;
    if (time_each_read) t = Now();
    const GbkText info = json.GetText(*path);
    if (time_each_read) pass.longest_read = std::max(pass.longest_read, Now() - t);
    pass.candidates += info == kCachedLogin || info == kLoginFailed;
  }
  pass.reads = Now() - reads_start;
  return pass;
}

// Calls a method by a dispatch ID looked up beforehand.
HRESULT InvokeById(IDispatch* object, DISPID id, const Variant& arg, Variant& result) {
  VARIANT value = arg.Get();
  DISPPARAMS params = {&value, nullptr, 1, 0};
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result.Receive(), nullptr,
                        nullptr);
}

struct Floor {
  double literal = 0;
  double bare = 0;
  double Total() const { return literal + bare; }
};

// The floor of a pass over `list` on a bare control of its own.
Floor MeasureFloor(const GbkText& list, int accounts) {
  Floor floor;
  ComPtr<IDispatch> control;
  if (FAILED(CreateDispatchObject(L"MSScriptControl.ScriptControl", control))) return floor;
  PutProperty(control.Get(), L"Language", Variant::Text(L"JavaScript"));
  const Variant globals_code = Variant::Text(L"var s = null, x = null");
  CallMethod(control.Get(), L"AddCode", {&globals_code});
  DISPID eval_id = DISPID_UNKNOWN;
  LPOLESTR eval_name[] = {const_cast<LPOLESTR>(L"Eval")};
  control->GetIDsOfNames(IID_NULL, eval_name, 1, LOCALE_USER_DEFAULT, &eval_id);
  {
    Variant globals;
    GetProperty(control.Get(), L"CodeObject", globals);
    PutProperty(DispatchOf(globals).Get(), L"s", Variant::Text(GbkToUtf16<wchar_t>(list)));
  }
  Variant result;
  const Variant literal = Variant::Text(L"x = eval('(' + s + ')'), 1");
  double t = Now();
  InvokeById(control.Get(), eval_id, literal, result);
  floor.literal = Now() - t;

  const Variant one = Variant::Text(L"1");
  t = Now();
  for (int i = 0; i < accounts; ++i) InvokeById(control.Get(), eval_id, one, result);
  floor.bare = Now() - t;
  // Code run after the code object was fetched: the control lets go of its
  // engine on release only then (Wine).
  const Variant clear = Variant::Text(L"s = x = null");
  CallMethod(control.Get(), L"AddCode", {&clear});
  return floor;
}

void PrintPassAgainstFloor(int accounts, int passes) {
  const GbkText list = test::AccountList(accounts);
  ScriptJson json;
  std::vector<GbkText> names;
  Pass sum;
  Floor floor;
  for (int i = 0; i < passes; ++i) {
    const Pass pass = WorkerPass(json, list, names);
    sum.parse += pass.parse;
    sum.names += pass.names;
    sum.reads += pass.reads;
    sum.accounts = pass.accounts;
    sum.candidates = pass.candidates;
    const Floor f = MeasureFloor(list, accounts);
    floor.literal += f.literal;
    floor.bare += f.bare;
  }
  const double n = passes;
  std::printf("%8d %10zu %8.1f  (%6.1f %6.1f %6.1f) %8.1f  (%6.1f %6.1f)  %6.2fx   %d names, %d matches\n", accounts,
              list.size(), Ms(sum.Total() / n), Ms(sum.parse / n), Ms(sum.names / n), Ms(sum.reads / n),
              Ms(floor.Total() / n), Ms(floor.literal / n), Ms(floor.bare / n), sum.Total() / floor.Total(),
              sum.accounts, sum.candidates);
}

// The worker's read of the list (relogin/account_list.h), the candidates
// judged as the worker does, against the floor of the pass above.
void PrintWorkerReadAgainstFloor(int accounts, int passes) {
  const ScriptJson apartment;  // COM for the floor's control on this thread
  const GbkText list = test::AccountList(accounts);
  const auto is_candidate = [](std::string_view info) { return info == kCachedLogin || info == kLoginFailed; };
  std::vector<ListedAccount> read;
  double took = 0;
  Floor floor;
  for (int i = 0; i < passes; ++i) {
    const double t = Now();
    ReadAccountList(list, is_candidate, [] { return true; }, read);
    took += Now() - t;
    const Floor f = MeasureFloor(list, accounts);
    floor.literal += f.literal;
    floor.bare += f.bare;
  }
  const int candidates =
      static_cast<int>(std::count_if(read.begin(), read.end(), [](const ListedAccount& a) { return a.candidate; }));
  std::printf("%8d %10zu %8.1f %8.1f  %6.3fx  (%d accounts, %d candidates)\n", accounts, list.size(),
              Ms(took / passes), Ms(floor.Total() / passes), took / floor.Total(), static_cast<int>(read.size()),
              candidates);
}

// The longest stretch of the worker's read between two looks at its stop.
void PrintLongestStretch(int accounts) {
  const GbkText list = test::AccountList(accounts);
  std::vector<ListedAccount> read;
  double last = Now(), longest = 0;
  const double start = last;
  int looks = 0;
  ReadAccountList(list, [](std::string_view) { return false; }, [&] {
    const double now = Now();
    longest = std::max(longest, now - last);
    last = now;
    return ++looks, true;
  }, read);
  longest = std::max(longest, Now() - last);
  std::printf("  %8d accounts (%5.1f MB): read in %6.1f ms, %4d looks at the stop, the longest stretch %.2f ms\n",
              accounts, list.size() / 1048576.0, Ms(Now() - start), looks, Ms(longest));
}

void PrintScriptCalls(int accounts) {
  const GbkText list = test::AccountList(accounts);
  std::vector<GbkText> names;
  std::optional<ScriptJson> json;
  json.emplace();
  WorkerPass(*json, list, names);  // warm

  double t = Now();
  json.reset();
  const double release = Now() - t;
  t = Now();
  json.emplace();
  const double fresh = Now() - t;
  std::wstring text = GbkToUtf16<wchar_t>(list);
  t = Now();
  const bool checked = MakeEngineLiteral(text);
  const double check = Now() - t;
  const double literal = MeasureFloor(list, 0).literal;
  WorkerPass(*json, list, names);  // loads the list, which the pass measured next releases
  const Pass pass = WorkerPass(*json, list, names, true);

  std::printf("A pass over %d accounts, each script call on its own, ms:\n", accounts);
  std::printf("  Parse, as a whole          %7.1f\n", Ms(pass.parse));
  std::printf("    releasing the previous list's engine %.1f; a fresh engine %.1f (several calls);\n"
              "    the check in C++ %.1f (%s); the engine evaluating the list %.1f (as in the floor)\n",
              Ms(release), Ms(fresh), Ms(check), checked ? "JSON" : "refused", Ms(literal));
  std::printf("  GetMemberNames             %7.1f\n", Ms(pass.names));
  std::printf("  longest of %d GetText    %7.3f\n", pass.accounts, Ms(pass.longest_read));
  std::printf("  longest single script call %7.1f\n", Ms(std::max({release, literal, pass.names, pass.longest_read})));
}

// What a loaded list holds, and what a pass keeps per pass once the passes
// after it have released it (the growth over `passes` passes after warm-up).
void PrintMemory(int accounts, int passes) {
  const GbkText list = test::AccountList(accounts);
  ScriptJson json;
  std::vector<GbkText> names;
  json.Parse("{}");
  const uint64_t empty = test::CommittedPrivateBytes();
  WorkerPass(json, list, names);
  const uint64_t loaded = test::CommittedPrivateBytes();
  for (int i = 0; i < 5; ++i) WorkerPass(json, list, names);
  const uint64_t before = test::CommittedPrivateBytes();
  for (int i = 0; i < passes; ++i) WorkerPass(json, list, names);
  const uint64_t after = test::CommittedPrivateBytes();
  std::printf("%8d %10zu %12.1f KB %14.2f KB   (%d passes)\n", accounts, list.size(),
              static_cast<double>(static_cast<int64_t>(loaded - empty)) / 1024.0,
              static_cast<double>(static_cast<int64_t>(after - before)) / 1024.0 / passes, passes);
}

// The best of `runs` timings of `step`, in seconds.
template <typename Step>
double Best(int runs, Step step) {
  double best = 1e9;
  for (int run = 0; run < runs; ++run) {
    const double t = Now();
    step();
    best = std::min(best, Now() - t);
  }
  return best;
}

// A text of `count` random doubles (any finite bit pattern) in their
// shortest forms.
GbkText RandomShortestForms(int count) {
  std::vector<double> values;
  test::FillWithRandomDoubles(values, static_cast<size_t>(count), 0x9E3779B97F4A7C15u);
  return test::ShortestFormsArray(values);
}

// The reader's share of Parse: the C++ check and hand-over alone, against
// Parse as a whole and the engine's own evaluation of the text as a literal.
void PrintReaderCost(const char* name, const GbkText& text) {
  const std::wstring wide = GbkToUtf16<wchar_t>(text);
  const double check = Best(3, [&] {
    std::wstring copy = wide;
    MakeEngineLiteral(copy);
  });
  ScriptJson json;
  const double parse = Best(3, [&] { json.Parse(text); });
  const Floor floor = MeasureFloor(text, 0);
  std::printf("  %-28s %9zu %8.1f %8.1f %8.1f     %5.2fx\n", name, text.size(), Ms(check), Ms(parse),
              Ms(floor.literal), parse / floor.literal);
}

// ToJson of a huge value against Parse of the text it came from.
void PrintToJsonAgainstParse(const char* name, const GbkText& text) {
  ScriptJson json;
  const double parse = Best(2, [&] { json.Parse(text); });
  GbkText written;
  const double write = Best(2, [&] { written = json.ToJson(); });
  std::printf("  %-28s %9zu %8.1f %8.1f     %5.2fx  %s\n", name, text.size(), Ms(parse), Ms(write), write / parse,
              written == text ? "same text" : "another text");
}

}  // namespace

int main() {
  // Memory first, smallest lists first: later, larger lists would leave freed
  // heap behind that a small list then fits into without committing anything.
  std::printf("Memory (committed private bytes): held while the list is loaded; kept per pass after release\n");
  std::printf("accounts JSON bytes         held   kept per pass\n");
  PrintMemory(5, 400);
  PrintMemory(300, 100);
  PrintMemory(5000, 10);
  PrintMemory(50000, 3);

  std::printf("\nA pass (Parse, member names, one read of the extra-information text per account) against its floor\n"
              "(the engine evaluating the list as a literal, plus one bare evaluation per account), ms:\n");
  std::printf("accounts JSON bytes     pass  ( Parse  names  reads)    floor  (literal  bare)  pass/floor\n");
  PrintPassAgainstFloor(5000, 5);
  PrintPassAgainstFloor(50000, 2);

  std::printf("\nThe worker's read (the list read once in C++, candidates judged) against the same floor, ms:\n");
  std::printf("accounts JSON bytes     read    floor  read/floor\n");
  PrintWorkerReadAgainstFloor(5000, 5);
  PrintWorkerReadAgainstFloor(50000, 2);
  std::printf("\nThe worker's read between two looks at its stop:\n");
  PrintLongestStretch(8000);
  PrintLongestStretch(300000);

  std::printf("\n");
  PrintScriptCalls(8000);

  std::printf("\nThe JSON reader (the C++ check and hand-over of every number) within Parse, against the engine\n"
              "evaluating the same text as a literal itself (which reads some numbers wrong), ms:\n");
  std::printf("  text                             bytes    check    Parse  literal  Parse/literal\n");
  PrintReaderCost("account list, 5,000", test::AccountList(5000));
  PrintReaderCost("account list, 50,000", test::AccountList(50000));
  PrintReaderCost("100,000 random shortest forms", RandomShortestForms(100000));

  std::printf("\nToJson of huge values against Parse of the same text, ms:\n");
  std::printf("  value                            bytes    Parse   ToJson  ToJson/Parse\n");
  GbkText escapes = "[\"";
  while (escapes.size() < 10 * 1024 * 1024) escapes += "\\u0001\\n\\\"\\\\\\u2028\\t";
  PrintToJsonAgainstParse("10 MB of escapes", escapes + "\"]");
  GbkText integers = "[";
  for (int i = 0; i < 1000000; ++i) integers.append(i ? "," : "").append(std::to_string(i % 100000));
  PrintToJsonAgainstParse("1,000,000 integers", integers + "]");
  GbkText mixed = "[";
  for (int i = 0; i < 1000000; ++i) {
    mixed += i ? "," : "";
    mixed += i % 3 == 0 ? std::to_string(i) : i % 3 == 1 ? "\"s" + std::to_string(i) + "\"" : "true";
  }
  PrintToJsonAgainstParse("1,000,000 mixed items", mixed + "]");
  PrintToJsonAgainstParse("100,000 random doubles", RandomShortestForms(100000));
  return 0;
}
