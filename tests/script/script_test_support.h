// Helpers for the script tests (and the JSON benchmark): running statements
// and code straight in an object's engine (to look at globals a test must not
// find changed, or to read what a statement gives), running code on a thread
// of its own (to watch its COM initialisation balance out), and account
// lists of any size in the form the host sends them; numbers for the tests
// of numbers.
#pragma once

#include <windows.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "script/dispatch.h"
#include "script/script_json.h"
#include "win/variant.h"
#include "win/wide_text.h"

namespace test {

// Evaluates `statement` in the object's engine; false when it fails.
inline bool EvalValue(const ScriptJson& json, const GbkText& statement, Variant& result) {
  const ComPtr<IDispatch> engine = json.GetEngine();
  const Variant source = Variant::Text(GbkToUtf16<wchar_t>(statement));
  return engine && SUCCEEDED(CallMethod(engine.Get(), L"Eval", {&source}, &result));
}

// The statement's value as text through the engine (a logical value as true
// or false), or "<failed>".
inline GbkText EvalInEngine(const ScriptJson& json, const GbkText& statement) {
  Variant result;
  if (!EvalValue(json, statement, result)) return "<failed>";
  if (result.Type() == VT_BOOL) return result.Get().boolVal ? "true" : "false";
  Variant text;
  if (FAILED(VariantChangeType(text.Receive(), const_cast<VARIANT*>(&result.Get()), 0, VT_BSTR))) return "<vt>";
  return TextOf(text);
}

// The statement's value as the object reads one: its text when it is a text,
// else (or when it fails) the empty text.
inline GbkText EvalText(const ScriptJson& json, const GbkText& statement) {
  Variant result;
  return EvalValue(json, statement, result) ? TextOf(result) : GbkText();
}

// Runs `code` in the object's engine (AddCode); false when it fails.
inline bool RunInEngine(const ScriptJson& json, const GbkText& code) {
  const ComPtr<IDispatch> engine = json.GetEngine();
  const Variant source = Variant::Text(GbkToUtf16<wchar_t>(code));
  return engine && SUCCEEDED(CallMethod(engine.Get(), L"AddCode", {&source}));
}

// Sets the engine's global `name`, declared beforehand, to `text` as a
// string value.
inline bool SetGlobalText(const ScriptJson& json, const wchar_t* name, const GbkText& text) {
  const ComPtr<IDispatch> engine = json.GetEngine();
  Variant globals;
  if (!engine || FAILED(GetProperty(engine.Get(), L"CodeObject", globals))) return false;
  const ComPtr<IDispatch> scope = DispatchOf(globals);
  return scope && SUCCEEDED(PutProperty(scope.Get(), name, Variant::Text(GbkToUtf16<wchar_t>(text))));
}

// Runs `body` on a new thread and waits for it.
inline void RunOnNewThread(const std::function<void()>& body) {
  struct Call {
    static DWORD WINAPI Run(void* arg) {
      (*static_cast<const std::function<void()>*>(arg))();
      return 0;
    }
  };
  HANDLE thread = CreateThread(nullptr, 0, Call::Run, const_cast<std::function<void()>*>(&body), 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

// True when COM was not initialised on the calling thread before this call
// (the call's own initialisation is undone again).
inline bool ComIsUninitialised() {
  const HRESULT hr = CoInitialize(nullptr);
  if (SUCCEEDED(hr)) CoUninitialize();
  return hr == S_OK;
}

// An account list of `accounts` members as "取框架QQ" returns it (about 107
// bytes per account): every third account's 附加信息 says that its login
// failed with the cache still valid, the others that a cached login is in
// progress.
inline GbkText AccountList(int accounts) {
  GbkText json = "{";
  for (int i = 0; i < accounts; ++i) {
    if (i) json += ",";
    const std::string id = std::to_string(100000000 + i * 7);
    json += "\"" + id + "\":{\"QQ\":\"" + id + "\",\"昵称\":\"账号" + std::to_string(i) + "\",\"附加信息\":\"" +
            (i % 3 ? "正在执行缓存登录" : "登录失败，缓存未失效，请重新登录") + "\",\"在线\":" + (i % 2 ? "true" : "false") +
            ",\"等级\":" + std::to_string(i % 64) + "}";
  }
  return json + "}";
}

// The correctly rounded value of a JSON number, overflow and underflow
// included: the value the engine is to get.
inline double CorrectlyRounded(const std::string& literal) {
  const bool negative = literal[0] == '-';
  double value = 0;
  const char* from = literal.data() + (negative ? 1 : 0);
  const auto result = std::from_chars(from, literal.data() + literal.size(), value);
  if (result.ec == std::errc::result_out_of_range) value = std::strtod(from, nullptr);
  return negative ? -value : value;
}

// Adds random finite doubles (any bit pattern that makes one, so every
// exponent is as likely) until `values` holds `count`.
inline void FillWithRandomDoubles(std::vector<double>& values, size_t count, uint64_t seed) {
  uint64_t state = seed;
  while (values.size() < count) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    double value;
    std::memcpy(&value, &state, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
  }
}

// A JSON array of `values`, each in its shortest form (std::to_chars).
inline GbkText ShortestFormsArray(const std::vector<double>& values) {
  GbkText text = "[";
  for (double value : values) {
    char shortest[40];
    if (text.size() > 1) text += ",";
    text.append(shortest, std::to_chars(shortest, shortest + sizeof shortest, value).ptr);
  }
  return text + "]";
}

}  // namespace test
