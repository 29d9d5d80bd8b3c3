// ScriptEngine: one Windows script control ("MSScriptControl.ScriptControl")
// running JavaScript with a script loaded, and the three ways to talk to it:
// a statement evaluated for its value ("Eval"), code run for its effect
// ("AddCode"), and a function of the loaded script called through the
// control's code object with arguments, which compiles nothing.
//
// Dispatch IDs are looked up once per engine: the control's members when it
// starts, each script function the first time it is called.
//
// Memory, as measured under Wine: every "Eval" keeps about 1.4 KB that
// releasing the control does not give back, while "AddCode" and calls
// through the code object keep nothing. And a control whose code object was
// fetched keeps its whole engine (about 2 MB) after release, unless code ran
// after the fetch and the code object went first. So Start fetches the code
// object between the script and the set-up code, and the code object is
// released before the control.
//
// Nothing throws; failures come back as false (or an empty report).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <initializer_list>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/com_ptr.h"
#include "win/variant.h"

class ScriptEngine {
 public:
  // A control set to "JavaScript" with no user interface (no message box
  // from a script, no "script is taking too long" prompt), `script` loaded
  // and then `setup` run. Null when the control cannot be created.
  static std::unique_ptr<ScriptEngine> Start(const std::wstring& script, const std::wstring& setup);

  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  IDispatch* Control() const { return control_.Get(); }
  bool Eval(const std::wstring& statement, Variant& value);
  bool AddCode(const std::wstring& code);
  // Calls the loaded script's function `name` (kept by the caller for the
  // engine's life: its dispatch ID is cached under it) with the arguments
  // of the parts one after another.
  bool Call(const wchar_t* name, std::initializer_list<std::span<const Variant>> parts, Variant& result);
  // Puts `object` into the script's global scope under `name` (its members
  // are reached through the name only).
  bool AddObject(const wchar_t* name, IDispatch* object);
  // Sets a global variable of the loaded script to `value`.
  bool SetGlobal(const wchar_t* name, const Variant& value);
  // The control's "Error" object: its report of the last error.
  ComPtr<IDispatch> ErrorReport();

 private:
  ScriptEngine() = default;
  DISPID FunctionId(const wchar_t* name);

  ComPtr<IDispatch> control_;
  ComPtr<IDispatch> code_object_;  // released before the control
  DISPID eval_id_ = DISPID_UNKNOWN;
  DISPID add_code_id_ = DISPID_UNKNOWN;
  std::vector<std::pair<std::wstring_view, DISPID>> function_ids_;
};
