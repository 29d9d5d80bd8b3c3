#include "script/script_engine.h"

#include "script/dispatch.h"

// Only a failed creation gives null. The results of both code runs are dropped, so a script that
// did not load shows up later, as a Call that returns false.
std::unique_ptr<ScriptEngine> ScriptEngine::Start(const std::wstring& script, const std::wstring& setup) {
  std::unique_ptr<ScriptEngine> engine(new ScriptEngine);
  if (FAILED(CreateDispatchObject(L"MSScriptControl.ScriptControl", engine->control_))) return nullptr;
  IDispatch* control = engine->control_.Get();
  PutProperty(control, L"Language", Variant::Text(L"JavaScript"));
  PutProperty(control, L"AllowUI", Variant::Bool(false));
  LookUpMember(control, L"Eval", engine->eval_id_);
  LookUpMember(control, L"AddCode", engine->add_code_id_);
  engine->AddCode(script);
  Variant code_object;
  if (SUCCEEDED(GetProperty(control, L"CodeObject", code_object))) engine->code_object_ = DispatchOf(code_object);
  engine->AddCode(setup);
  return engine;
}

// Members are destroyed in reverse order of declaration, so code_object_ has to stay declared
// after control_.
ScriptEngine::~ScriptEngine() = default;  // the code object goes first

bool ScriptEngine::Eval(const std::wstring& statement, Variant& value) {
  const Variant source = Variant::Text(statement);
  return SUCCEEDED(CallMethodById(control_.Get(), eval_id_, {{&source, 1}}, &value));
}

bool ScriptEngine::AddCode(const std::wstring& code) {
  const Variant source = Variant::Text(code);
  return SUCCEEDED(CallMethodById(control_.Get(), add_code_id_, {{&source, 1}}));
}

bool ScriptEngine::Call(const wchar_t* name, std::initializer_list<std::span<const Variant>> parts,
                        Variant& result) {
  const DISPID id = FunctionId(name);
  // FunctionId returns DISPID_UNKNOWN when there is no code object, so this test also guards the
  // pointer used after it.
  return id != DISPID_UNKNOWN && SUCCEEDED(CallMethodById(code_object_.Get(), id, parts, &result));
}

bool ScriptEngine::AddObject(const wchar_t* name, IDispatch* object) {
  const Variant object_name = Variant::Text(name);
  const Variant held = Variant::Dispatch(object);
  const Variant members = Variant::Bool(false);
  return SUCCEEDED(CallMethod(control_.Get(), L"AddObject", {&object_name, &held, &members}));
}

bool ScriptEngine::SetGlobal(const wchar_t* name, const Variant& value) {
  return SUCCEEDED(PutProperty(code_object_.Get(), name, value));
}

ComPtr<IDispatch> ScriptEngine::ErrorReport() {
  Variant report;
  if (FAILED(GetProperty(control_.Get(), L"Error", report))) return {};
  return DispatchOf(report);
}

DISPID ScriptEngine::FunctionId(const wchar_t* name) {
  for (const auto& [known, id] : function_ids_) {
    if (known == name) return id;
  }
  DISPID id = DISPID_UNKNOWN;
  if (!code_object_ || FAILED(LookUpMember(code_object_.Get(), name, id))) return DISPID_UNKNOWN;
  // Only successful look-ups are stored; a name that was missing is looked up again on the next
  // call, so a function added later can still be found.
  function_ids_.emplace_back(name, id);
  return id;
}
