#include "script/script_json.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "script/dispatch.h"
#include "base/gbk_text.h"
#include "script/script_path.h"
#include "win/variant.h"
#include "win/wide_text.h"

namespace {

const char kHelperScript[] = {
#include "script/helper_js.inc"
};

const char kRootName[] = "da";
// Joins the values of GetAllValues; no value is expected to hold it.
const char kAllValuesSeparator[] = "[2020年7月20日20时0分0秒]";

// Fragments that hand a text out with every backslash marker turned back.
const wchar_t kUnmark[] = L".replace(str_reg, '\\\\')";
// The value the caller handed over (see HandOver), as a string or read as JSON.
const wchar_t kHandedText[] = L"str_host";
const wchar_t kHandedJson[] = L"JSON.parse(str_host)";

std::wstring Stringify(const std::wstring& expression) { return L"JSON.stringify(" + expression + L")" + kUnmark; }

// A text that holds a decimal number, as that number.
bool ParseDecimal(const GbkText& text, double& number) {
  size_t at = 0;
  auto digits = [&] {
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > start;
  };
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  bool whole = digits();
  bool fraction = false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    fraction = digits();
  }
  if (!whole && !fraction) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    if (!digits()) return false;
  }
  if (at != text.size()) return false;
  number = std::strtod(text.c_str(), nullptr);
  return true;
}

}  // namespace

struct ScriptJson::Resolved {
  GbkText text;            // the resolved path as the caller sees it
  std::wstring statement;  // the same as it goes into a statement
  bool holds_value;        // it names a value other than null or undefined
};

ScriptJson::ScriptJson() : root_name_(kRootName) { Init(); }

ScriptJson::~ScriptJson() = default;  // the engine goes before the apartment

ScriptJson::ScriptJson(const ScriptJson& other) = default;

ScriptJson::ScriptJson(ScriptJson&& other) noexcept
    : apartment_(std::move(other.apartment_)),
      root_name_(std::move(other.root_name_)),
      engine_(std::move(other.engine_)) {}

ScriptJson& ScriptJson::operator=(ScriptJson other) noexcept {
  std::swap(apartment_, other.apartment_);
  std::swap(root_name_, other.root_name_);
  std::swap(engine_, other.engine_);
  return *this;
}

void ScriptJson::Init() {
  engine_.Reset();
  ComPtr<IDispatch> engine;
  if (FAILED(CreateDispatchObject(L"MSScriptControl.ScriptControl", engine))) return;
  engine_ = std::move(engine);
  PutProperty(engine_.Get(), L"Language", Variant::Text(L"JavaScript"));
  // The plug-in never shows anything: no message box from a script, and no
  // "script is taking too long" prompt on the host's machine.
  PutProperty(engine_.Get(), L"AllowUI", Variant::Bool(false));
  AddCode(GbkToWide(kHelperScript));
  Variant ignored;
  Eval(L"var " + Root() + L" = {}, str_Code = String.fromCharCode(9216), str_reg = new RegExp(str_Code, 'g')",
       ignored);
}

bool ScriptJson::Parse(const GbkText& json, ScriptError* error) {
  if (engine_) Init();
  if (!engine_) return false;
  Variant ignored;
  Eval(L"var " + Root() + L" = null", ignored);
  if (HandOver(json)) AddCode(L"var " + Root() + L" = " + kHandedJson);
  ClearHandOver();
  if (error) CopyError(*error);
  return EvalLogical(Root() + L" != null");
}

bool ScriptJson::Clear() { return EvalLogical(Root() + L" = {}"); }

GbkText ScriptJson::ToJson() const { return EvalText(Stringify(Root())); }

bool ScriptJson::SetText(const GbkText& path, const GbkText& value, bool json_mode) {
  const auto p = Resolve(path);
  if (!p) return false;
  const std::wstring& target = p->statement;
  bool ok;
  if (!json_mode) {
    ok = HandOver(value) && EvalLogical(target + L" = str_host.replace(/\\\\/g, str_Code)");
  } else if (p->holds_value && EvalText(L"Object.prototype.toString.call(" + target + L")") == "[object Object]") {
    ok = HandOver(value.empty() ? GbkText("{}") : value) &&
         EvalLogical(target + L" = get__extend(" + target + L", " + kHandedJson + L")");
  } else {
    ok = HandOver(value) && EvalLogical(target + L" = " + kHandedJson);
  }
  ClearHandOver();
  return ok;
}

bool ScriptJson::SetValue(const GbkText& path, const GbkText& json) {
  const auto p = Resolve(path);
  if (!p) return false;
  const bool ok = HandOver(json) && EvalLogical(p->statement + L" = " + kHandedJson);
  ClearHandOver();
  return ok;
}

bool ScriptJson::ResolvePath(GbkText& path) const {
  const auto p = Resolve(path);
  if (!p) return false;
  path = p->text;
  return p->holds_value;
}

bool ScriptJson::Exists(const GbkText& path) const {
  GbkText copy = path;
  return ResolvePath(copy);
}

int32_t ScriptJson::GetType(const GbkText& path) const {
  const auto p = Resolve(path);
  if (!p) return kJsonOther;
  if (EvalLogical(p->statement + L" == null")) return kJsonNull;
  const GbkText kind = EvalText(L"Object.prototype.toString.call(" + p->statement + L")");
  if (kind == "[object String]") return kJsonText;
  if (kind == "[object Array]") return kJsonArray;
  if (kind == "[object Object]") return kJsonObject;
  if (kind == "[object Number]") return kJsonNumber;
  if (kind == "[object Boolean]") return kJsonLogical;
  return kJsonOther;
}

GbkText ScriptJson::GetText(const GbkText& path, bool json_form) const {
  const auto p = Resolve(path);
  if (!p) return {};
  return EvalText(json_form ? Stringify(p->statement) : p->statement + L".toString()" + kUnmark);
}

int32_t ScriptJson::GetMemberNames(std::vector<GbkText>& names, const GbkText& path) const {
  const auto p = Resolve(path);
  names = p ? SplitGbk(EvalText(L"get__name_All(" + p->statement + L")"), "\r\n") : std::vector<GbkText>();
  return static_cast<int32_t>(names.size());
}

int32_t ScriptJson::GetMemberNames(const GbkText& path) const {
  std::vector<GbkText> names;
  return GetMemberNames(names, path);
}

int32_t ScriptJson::GetCount(const GbkText& path) const {
  const auto p = Resolve(path);
  if (!p) return 0;
  return TruncateToInt32(EvalNumber(L"get__count(" + p->statement + L")"));
}

ScriptJson ScriptJson::GetObject(const GbkText& path) const {
  const auto p = Resolve(path);
  const GbkText json = p ? EvalText(Stringify(p->statement)) : GbkText();
  ScriptJson copy;
  copy.Parse(json);
  return copy;
}

bool ScriptJson::AddArrayItem(const GbkText& value, const GbkText& path, bool raw, bool at_start) {
  const auto p = Resolve(path);
  if (!p) return false;
  const std::wstring& target = p->statement;
  // A raw item is read before the member is touched, so a text that is not
  // JSON changes nothing. The statement ends in the array's length because
  // the dialect's unshift returns nothing.
  const std::wstring statement = std::wstring(raw ? L"str_host = JSON.parse(str_host); " : L"") +
                                 L"if (Object.prototype.toString.call(" + target + L") != '[object Array]') { " +
                                 target + L" = new Array() } " + target + (at_start ? L".unshift(" : L".push(") +
                                 kHandedText + L"); " + target + L".length";
  const bool ok = HandOver(value) && EvalLogical(statement);
  ClearHandOver();
  return ok;
}

ScriptJson ScriptJson::GetArrayItem(int32_t index, const GbkText& path) const {
  const auto p = Resolve(path);
  const GbkText json =
      p ? EvalText(Stringify(p->statement + L"[" + std::to_wstring(index) + L"]")) : GbkText();
  ScriptJson copy;
  copy.Parse(json);
  return copy;
}

GbkText ScriptJson::GetArrayItemText(int32_t index, const GbkText& path, bool json_form) const {
  const auto p = Resolve(path);
  if (!p) return {};
  const std::wstring item = p->statement + L"[" + std::to_wstring(index) + L"]";
  // The text form does not convert: an item that is not a text fails.
  return EvalText(json_form ? Stringify(item) : item + kUnmark);
}

bool ScriptJson::SetArrayItem(int32_t index, const GbkText& path, const GbkText& value, bool raw) {
  const auto p = Resolve(path);
  if (!p) return false;
  const bool ok = HandOver(value) && EvalLogical(p->statement + L"[" + std::to_wstring(index) + L"] = " +
                                                 (raw ? kHandedJson : kHandedText));
  ClearHandOver();
  return ok;
}

bool ScriptJson::RemoveArrayItem(int32_t index, const GbkText& path) {
  const auto p = Resolve(path);
  if (!p) return false;
  return EvalLogical(p->statement + L".splice(" + std::to_wstring(index) + L", 1).length");
}

bool ScriptJson::DeleteMember(const GbkText& path) {
  const auto p = Resolve(path);
  if (!p) return false;
  return EvalLogical(L"delete " + p->statement);
}

bool ScriptJson::SetNumber(const GbkText& path, int64_t number) {
  const auto p = Resolve(path);
  if (!p) return false;
  return EvalLogical(p->statement + L" = " + std::to_wstring(number));
}

double ScriptJson::GetNumber(const GbkText& path) const {
  const auto p = Resolve(path);
  if (!p) return 0;
  return EvalNumber(p->statement);
}

GbkText ScriptJson::GetJson(const GbkText& path) const {
  const auto p = Resolve(path);
  if (!p) return {};
  return EvalText(Stringify(p->statement));
}

ComPtr<IDispatch> ScriptJson::GetEngine() const { return engine_; }

int32_t ScriptJson::GetAllValues(std::vector<GbkText>& values, const GbkText& path, bool recursive) const {
  values.clear();
  const auto p = Resolve(path);
  if (!p) return 0;
  Variant ignored;
  Eval(L"var str_all = new Array()", ignored);
  Eval(L"get__nodeValue(" + p->statement + (recursive ? L", true)" : L", false)"), ignored);
  const std::wstring separator = GbkToWide(kAllValuesSeparator);
  values = SplitGbk(EvalText(L"str_all.join('" + separator + L"')"), kAllValuesSeparator);
  return static_cast<int32_t>(values.size());
}

int32_t ScriptJson::GetAllValues(const GbkText& path, bool recursive) const {
  std::vector<GbkText> values;
  return GetAllValues(values, path, recursive);
}

// ---- paths ------------------------------------------------------------------

std::optional<ScriptJson::Resolved> ScriptJson::Resolve(const GbkText& path) const {
  const std::wstring wide = GbkToWide(path);
  std::wstring chain;
  if (!path.empty()) {
    auto checked = ChainForStatement(wide);
    if (!checked) return std::nullopt;
    chain = std::move(*checked);
  }
  // A path that already starts at the root (by its bytes) and names a value
  // is kept; anything else is put under the root.
  if (path.compare(0, root_name_.size(), root_name_) == 0 && EvalLogical(chain + L" != null")) {
    return Resolved{path, chain, true};
  }
  Resolved resolved;
  if (path.empty()) {
    resolved.text = root_name_;
    resolved.statement = Root();
  } else if (path[0] == '[') {
    resolved.text = root_name_ + path;
    resolved.statement = Root() + chain;
  } else {
    resolved.text = root_name_ + "." + path;
    resolved.statement = Root() + L"." + chain;
  }
  resolved.holds_value = EvalLogical(resolved.statement + L" != null");
  return resolved;
}

// ---- the engine -------------------------------------------------------------

std::wstring ScriptJson::Root() const { return GbkToWide(root_name_); }

bool ScriptJson::Eval(const std::wstring& statement, Variant& value) const {
  if (!engine_) return false;
  const Variant source = Variant::Text(statement);
  return SUCCEEDED(CallMethod(engine_.Get(), L"Eval", {&source}, &value));
}

bool ScriptJson::EvalLogical(const std::wstring& statement) const {
  Variant value;
  if (!Eval(statement, value)) return false;
  const VARIANT& v = value.Get();
  switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return false;
    case VT_BOOL:
      return v.boolVal != VARIANT_FALSE;
    case VT_BSTR:
      return true;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return v.punkVal != nullptr;
    default: {
      double number = 0;
      return NumberOf(value, number) && number != 0 && !std::isnan(number);
    }
  }
}

GbkText ScriptJson::EvalText(const std::wstring& statement) const {
  Variant value;
  if (!Eval(statement, value)) return {};
  return TextOf(value);
}

double ScriptJson::EvalNumber(const std::wstring& statement) const {
  Variant value;
  if (!Eval(statement, value)) return 0;
  double number = 0;
  if (value.Type() == VT_BSTR) return ParseDecimal(TextOf(value), number) ? number : 0;
  return NumberOf(value, number) ? number : 0;
}

bool ScriptJson::AddCode(const std::wstring& code) const {
  if (!engine_) return false;
  const Variant source = Variant::Text(code);
  return SUCCEEDED(CallMethod(engine_.Get(), L"AddCode", {&source}));
}

bool ScriptJson::HandOver(const GbkText& text) const {
  if (!engine_) return false;
  Variant globals;
  if (FAILED(GetProperty(engine_.Get(), L"CodeObject", globals))) return false;
  const ComPtr<IDispatch> scope = DispatchOf(globals);
  return scope && SUCCEEDED(PutProperty(scope.Get(), kHandedText, Variant::Text(GbkToWide(text))));
}

void ScriptJson::ClearHandOver() const {
  if (!engine_) return;
  Variant globals;
  if (FAILED(GetProperty(engine_.Get(), L"CodeObject", globals))) return;
  if (const ComPtr<IDispatch> scope = DispatchOf(globals)) PutProperty(scope.Get(), kHandedText, Variant::Null());
}

void ScriptJson::CopyError(ScriptError& error) const {
  Variant report;
  if (FAILED(GetProperty(engine_.Get(), L"Error", report))) return;
  const ComPtr<IDispatch> fields = DispatchOf(report);
  if (!fields) return;
  auto number = [&](const wchar_t* name) {
    Variant value;
    double n = 0;
    return SUCCEEDED(GetProperty(fields.Get(), name, value)) && NumberOf(value, n) ? TruncateToInt32(n) : 0;
  };
  auto text = [&](const wchar_t* name) {
    Variant value;
    return SUCCEEDED(GetProperty(fields.Get(), name, value)) ? TextOf(value) : GbkText();
  };
  error.Number = number(L"Number");
  error.Source = text(L"Source");
  error.Description = text(L"Description");
  error.HelpFile = text(L"HelpFile");
  error.HelpContext = number(L"HelpContext");
  error.Text = text(L"Text");
  error.Line = number(L"Line");
  error.Column = number(L"Column");
}
