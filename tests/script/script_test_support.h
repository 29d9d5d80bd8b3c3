// Helpers for the script tests: running a statement straight in an object's
// engine (to look at globals a test must not find changed), and running code
// on a thread of its own (to watch its COM initialisation balance out).
#pragma once

#include <windows.h>

#include <functional>

#include "script/dispatch.h"
#include "script/script_json.h"
#include "win/unique_handle.h"
#include "win/variant.h"
#include "win/wide_text.h"

namespace test {

// The statement's value as text through the engine (a logical value as true
// or false), or "<failed>".
inline GbkText EvalInEngine(const ScriptJson& json, const GbkText& statement) {
  const ComPtr<IDispatch> engine = json.GetEngine();
  const Variant source = Variant::Text(GbkToWide(statement));
  Variant result;
  if (!engine || FAILED(CallMethod(engine.Get(), L"Eval", {&source}, &result))) return "<failed>";
  if (result.Type() == VT_BOOL) return result.Get().boolVal ? "true" : "false";
  Variant text;
  if (FAILED(VariantChangeType(text.Receive(), const_cast<VARIANT*>(&result.Get()), 0, VT_BSTR))) return "<vt>";
  return TextOf(text);
}

// Runs `body` on a new thread and waits for it.
inline void RunOnNewThread(const std::function<void()>& body) {
  struct Call {
    static DWORD WINAPI Run(void* arg) {
      (*static_cast<const std::function<void()>*>(arg))();
      return 0;
    }
  };
  const UniqueThread thread(
      CreateThread(nullptr, 0, Call::Run, const_cast<std::function<void()>*>(&body), 0, nullptr));
  WaitForSingleObject(thread.Get(), INFINITE);
}

// True when COM was not initialised on the calling thread before this call
// (the call's own initialisation is undone again).
inline bool ComIsUninitialised() {
  const HRESULT hr = CoInitialize(nullptr);
  if (SUCCEEDED(hr)) CoUninitialize();
  return hr == S_OK;
}

}  // namespace test
