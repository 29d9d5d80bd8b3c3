#include "script/script_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "base/gbk_text.h"
#include "script/dispatch.h"
#include "script/json_literal.h"
#include "script/json_reader_object.h"
#include "script/json_writing.h"
#include "script/script_engine.h"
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
const wchar_t kMarker = 0x2400;
// The value the caller handed over (see HandOver), as a string or read as JSON.
const wchar_t kHandedText[] = L"str_host";
const wchar_t kHandedJson[] = L"get__json(str_host)";

// The helper's functions that the object calls with arguments.
const wchar_t kLoadFunction[] = L"get__load";
const wchar_t kReadFunction[] = L"get__read";
const wchar_t kValuesFunction[] = L"get__values";
// The most steps get__read walks.
constexpr size_t kMaxWalkSteps = 8;
// What get__read hands back (see helper.js).
enum ReadKind : int32_t {
  kReadHolds = 0,
  kReadText = 1,
  kReadJson = 2,
  kReadTextItem = 3,
  kReadClass = 4,
  kReadCount = 5,
  kReadNames = 6,
  kReadValue = 7,
  kReadNumber = 8,
};

// The raw JSON text of the value, finished in C++ (JsonTextOf).
std::wstring Stringify(const std::wstring& expression) { return L"get__write(" + expression + L")"; }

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
  // Correctly rounded; out of range, strtod tells an overflow from an underflow.
  const char* from = text.c_str() + (text[0] == '+' ? 1 : 0);
  if (std::from_chars(from, text.c_str() + text.size(), number).ec != std::errc()) {
    number = std::strtod(text.c_str(), nullptr);
  }
  return true;
}

// A value as the logical result of a statement.
bool LogicalOf(const Variant& value) {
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

// A value as the double result of a statement: a text holding a decimal
// number reads as that number, anything else that is no number as 0.
double NumberResult(const Variant& value) {
  double number = 0;
  if (value.Type() == VT_BSTR) return ParseDecimal(TextOf(value), number) ? number : 0;
  return NumberOf(value, number) ? number : 0;
}

// A text value with every backslash marker turned back into a backslash; a
// number as its shortest text.
GbkText UnmarkedTextOf(const Variant& value) {
  const VARIANT& v = value.Get();
  double number = 0;
  if (v.vt != VT_BSTR && v.vt != VT_BOOL && NumberOf(value, number)) return Utf16ToGbk(NumberText(number));
  if (v.vt != VT_BSTR || !v.bstrVal) return {};
  const std::wstring_view text(v.bstrVal, SysStringLen(v.bstrVal));
  if (text.find(kMarker) == std::wstring_view::npos) return Utf16ToGbk(text);
  std::wstring unmarked(text);
  std::replace(unmarked.begin(), unmarked.end(), kMarker, L'\\');
  return Utf16ToGbk(unmarked);
}

// A text form as the helper script marks one (get__text, get__joined),
// finished: its numbers as their shortest texts, its strings as they are
// (every backslash marker turned back where `unmark`); a number as its
// shortest text.
GbkText FinishedTextOf(const Variant& value, bool unmark) {
  const VARIANT& v = value.Get();
  double number = 0;
  if (v.vt != VT_BSTR && v.vt != VT_BOOL && NumberOf(value, number)) return Utf16ToGbk(NumberText(number));
  if (v.vt != VT_BSTR || !v.bstrVal) return {};
  std::wstring finished;
  if (!FinishText({v.bstrVal, SysStringLen(v.bstrVal)}, unmark, finished)) return {};
  return Utf16ToGbk(finished);
}

// The writer's raw JSON text, finished: its strings escaped, its numbers
// written out, every backslash marker turned back.
GbkText JsonTextOf(const Variant& value) {
  const VARIANT& v = value.Get();
  if (v.vt != VT_BSTR || !v.bstrVal) return {};
  std::wstring finished;
  if (!FinishJson({v.bstrVal, SysStringLen(v.bstrVal)}, true, finished)) return {};
  return Utf16ToGbk(finished);
}

int32_t TypeOfClass(const GbkText& kind) {
  if (kind == "[object String]") return kJsonText;
  if (kind == "[object Array]") return kJsonArray;
  if (kind == "[object Object]") return kJsonObject;
  if (kind == "[object Number]") return kJsonNumber;
  if (kind == "[object Boolean]") return kJsonLogical;
  return kJsonOther;
}

}  // namespace

// A path resolved to start at the root: the value named is the root followed
// by `steps`, or, for a path kept as it is that begins with another global,
// that global followed by the steps after it.
struct ScriptJson::Resolved {
  std::vector<PathStep> steps;
  std::vector<Variant> step_args;  // the steps as get__read takes them, when it can walk them
  bool kept = false;               // the caller's path stands as it is
  bool at_global = false;          // the steps begin with a global other than the root
  bool walkable = false;           // get__read walks the steps as the statement reads them
};

namespace {

// Marks whether get__read can walk the steps, and gives it their arguments.
void SetWalkable(const std::vector<PathStep>& steps, std::vector<Variant>& args, bool& walkable) {
  walkable = steps.size() <= kMaxWalkSteps && std::all_of(steps.begin(), steps.end(), WalksAsInStatement);
  if (!walkable) return;
  args.reserve(steps.size());
  for (const PathStep& step : steps) {
    args.push_back(step.kind == PathStep::kIndex ? Variant::Int(IndexOf(step)) : Variant::Text(step.text));
  }
}

}  // namespace

ScriptJson::ScriptJson() : root_name_(kRootName) { Init(); }

ScriptJson::~ScriptJson() = default;  // the engine goes before the apartment

ScriptJson::ScriptJson(const ScriptJson& other) = default;

ScriptJson::ScriptJson(ScriptJson&& other) noexcept = default;

ScriptJson& ScriptJson::operator=(ScriptJson other) noexcept {
  std::swap(apartment_, other.apartment_);
  std::swap(root_name_, other.root_name_);
  std::swap(engine_, other.engine_);
  return *this;
}

void ScriptJson::Init() {
  engine_.reset();
  // Run as code rather than evaluated: an evaluation keeps memory (script_engine.h).
  const std::wstring setup =
      L"var " + Root() + L" = {}, str_Code = String.fromCharCode(9216), str_reg = new RegExp(str_Code, 'g')";
  engine_ = ScriptEngine::Start(GbkToUtf16<wchar_t>(kHelperScript), setup);
  // JSON.parse of the helper script reads through the object's own reader.
  if (engine_) {
    const ComPtr<IDispatch> reader = NewJsonReaderObject();
    if (reader) engine_->AddObject(kJsonReaderName, reader.Get());
  }
}

bool ScriptJson::Parse(const GbkText& json, ScriptError* error) {
  if (engine_) Init();
  if (!engine_) return false;
  std::wstring text = GbkToUtf16<wchar_t>(json);
  const bool is_json = MakeEngineLiteral(text);
  // The text reaches the engine as a string value; only a text that is JSON
  // is evaluated, and as a literal.
  const Variant argument = is_json ? Variant::Text(text) : Variant::Null();
  Variant loaded;
  const bool built = engine_->Call(kLoadFunction, {{&argument, 1}}, loaded);
  if (!built) AddCode(L"var " + Root() + L" = null");
  if (error) {
    // The refusal is the engine's own error report.
    if (!is_json || !built) AddCode(L"throw new SyntaxError('JSON.parse')");
    CopyError(*error);
  }
  return built && LogicalOf(loaded);
}

bool ScriptJson::Clear() { return EvalLogical(Root() + L" = {}"); }

GbkText ScriptJson::ToJson() const { return GetJson(); }

bool ScriptJson::SetText(const GbkText& path, const GbkText& value, bool json_mode) {
  const auto p = Resolve(path);
  if (!p) return false;
  const std::wstring target = Statement(*p);
  bool ok;
  if (!json_mode) {
    ok = HandOver(value) && EvalLogical(target + L" = str_host.replace(/\\\\/g, str_Code)");
  } else if (Holds(*p) && EvalText(L"Object.prototype.toString.call(" + target + L")") == "[object Object]") {
    ok = HandOverJson(value.empty() ? GbkText("{}") : value) &&
         EvalLogical(target + L" = get__extend(" + target + L", " + kHandedJson + L")");
  } else {
    ok = HandOverJson(value) && EvalLogical(target + L" = " + kHandedJson);
  }
  ClearHandOver();
  return ok;
}

bool ScriptJson::SetValue(const GbkText& path, const GbkText& json) {
  const auto p = Resolve(path);
  if (!p) return false;
  const bool ok = HandOverJson(json) && EvalLogical(Statement(*p) + L" = " + kHandedJson);
  ClearHandOver();
  return ok;
}

bool ScriptJson::ResolvePath(GbkText& path) const {
  const auto p = Resolve(path);
  if (!p) return false;
  if (p->kept) return true;
  const bool holds = Holds(*p);
  path = path.empty() ? root_name_ : path[0] == '[' ? root_name_ + path : root_name_ + "." + path;
  return holds;
}

bool ScriptJson::Exists(const GbkText& path) const {
  GbkText copy = path;
  return ResolvePath(copy);
}

int32_t ScriptJson::GetType(const GbkText& path) const {
  const auto p = Resolve(path);
  if (!p) return kJsonOther;
  if (CanWalk(*p, false)) {
    Variant kind;
    if (!Walk(*p, kReadClass, std::nullopt, kind)) return kJsonOther;
    return kind.Type() == VT_NULL ? kJsonNull : TypeOfClass(TextOf(kind));
  }
  const std::wstring target = Statement(*p);
  if (EvalLogical(target + L" == null")) return kJsonNull;
  return TypeOfClass(EvalText(L"Object.prototype.toString.call(" + target + L")"));
}

GbkText ScriptJson::GetText(const GbkText& path, bool json_form) const {
  const auto p = Resolve(path);
  if (!p) return {};
  return ReadText(*p, json_form ? kReadJson : kReadText, std::nullopt, [&] {
    return json_form ? Stringify(Statement(*p)) : L"get__text(" + Statement(*p) + L")";
  });
}

int32_t ScriptJson::GetMemberNames(std::vector<GbkText>& names, const GbkText& path) const {
  names.clear();
  const auto p = Resolve(path);
  Variant joined;
  if (!p || !Read(*p, kReadNames, std::nullopt, [&] { return L"get__name_All(" + Statement(*p) + L")"; }, joined)) {
    return 0;
  }
  names = SplitGbk(TextOf(joined), "\r\n");
  return static_cast<int32_t>(names.size());
}

int32_t ScriptJson::GetMemberNames(const GbkText& path) const {
  std::vector<GbkText> names;
  return GetMemberNames(names, path);
}

int32_t ScriptJson::GetCount(const GbkText& path) const {
  const auto p = Resolve(path);
  Variant count;
  if (!p || !Read(*p, kReadCount, std::nullopt, [&] { return L"get__count(" + Statement(*p) + L")"; }, count)) {
    return 0;
  }
  return TruncateToInt32(NumberResult(count));
}

ScriptJson ScriptJson::GetObject(const GbkText& path) const {
  ScriptJson copy;
  copy.Parse(GetJson(path));
  return copy;
}

bool ScriptJson::AddArrayItem(const GbkText& value, const GbkText& path, bool raw, bool at_start) {
  const auto p = Resolve(path);
  if (!p) return false;
  const std::wstring target = Statement(*p);
  // A raw item is read before the member is touched, so a text that is not
  // JSON changes nothing. The statement ends in the array's length because
  // the dialect's unshift returns nothing.
  const std::wstring statement = std::wstring(raw ? L"str_host = get__json(str_host); " : L"") +
                                 L"if (Object.prototype.toString.call(" + target + L") != '[object Array]') { " +
                                 target + L" = new Array() } " + target + (at_start ? L".unshift(" : L".push(") +
                                 kHandedText + L"); " + target + L".length";
  const bool ok = (raw ? HandOverJson(value) : HandOver(value)) && EvalLogical(statement);
  ClearHandOver();
  return ok;
}

ScriptJson ScriptJson::GetArrayItem(int32_t index, const GbkText& path) const {
  GbkText json;
  if (const auto p = Resolve(path)) {
    json = ReadText(*p, kReadJson, index,
                    [&] { return Stringify(Statement(*p) + L"[" + std::to_wstring(index) + L"]"); });
  }
  ScriptJson copy;
  copy.Parse(json);
  return copy;
}

GbkText ScriptJson::GetArrayItemText(int32_t index, const GbkText& path, bool json_form) const {
  const auto p = Resolve(path);
  if (!p) return {};
  // The text form does not convert: an item that is not a text fails.
  return ReadText(*p, json_form ? kReadJson : kReadTextItem, index, [&] {
    const std::wstring item = Statement(*p) + L"[" + std::to_wstring(index) + L"]";
    return json_form ? Stringify(item) : item + kUnmark;
  });
}

bool ScriptJson::SetArrayItem(int32_t index, const GbkText& path, const GbkText& value, bool raw) {
  const auto p = Resolve(path);
  if (!p) return false;
  const bool ok = (raw ? HandOverJson(value) : HandOver(value)) &&
                  EvalLogical(Statement(*p) + L"[" + std::to_wstring(index) + L"] = " + (raw ? kHandedJson : kHandedText));
  ClearHandOver();
  return ok;
}

bool ScriptJson::RemoveArrayItem(int32_t index, const GbkText& path) {
  const auto p = Resolve(path);
  if (!p) return false;
  return EvalLogical(Statement(*p) + L".splice(" + std::to_wstring(index) + L", 1).length");
}

bool ScriptJson::DeleteMember(const GbkText& path) {
  const auto p = Resolve(path);
  if (!p) return false;
  return EvalLogical(L"delete " + Statement(*p));
}

bool ScriptJson::SetNumber(const GbkText& path, int64_t number) {
  const auto p = Resolve(path);
  if (!p) return false;
  return EvalLogical(Statement(*p) + L" = " + std::to_wstring(number));
}

double ScriptJson::GetNumber(const GbkText& path) const {
  const auto p = Resolve(path);
  Variant value;
  // A negative zero comes back as the text -0, which reads as itself.
  if (!p || !Read(*p, kReadNumber, std::nullopt, [&] { return L"get__number(" + Statement(*p) + L")"; }, value)) {
    return 0;
  }
  return NumberResult(value);
}

GbkText ScriptJson::GetJson(const GbkText& path) const {
  const auto p = Resolve(path);
  if (!p) return {};
  return ReadText(*p, kReadJson, std::nullopt, [&] { return Stringify(Statement(*p)); });
}

ComPtr<IDispatch> ScriptJson::GetEngine() const {
  if (!engine_) return {};
  IDispatch* control = engine_->Control();
  control->AddRef();
  return ComPtr<IDispatch>::Adopt(control);
}

int32_t ScriptJson::GetAllValues(std::vector<GbkText>& values, const GbkText& path, bool recursive) const {
  values.clear();
  const auto p = Resolve(path);
  if (!p || !engine_) return 0;
  const std::wstring separator = GbkToUtf16<wchar_t>(kAllValuesSeparator);
  Variant joined;
  if (CanWalk(*p, false)) {
    const Variant head[] = {Variant::Text(separator), Variant::Bool(recursive)};
    if (!engine_->Call(kValuesFunction, {head, p->step_args}, joined)) return 0;
  } else {
    Variant ignored;
    Eval(L"var str_all = new Array()", ignored);
    Eval(L"get__nodeValue(" + Statement(*p) + (recursive ? L", true)" : L", false)"), ignored);
    if (!Eval(L"get__joined('" + separator + L"')", joined)) return 0;
  }
  values = SplitGbk(FinishedTextOf(joined, false), kAllValuesSeparator);
  return static_cast<int32_t>(values.size());
}

int32_t ScriptJson::GetAllValues(const GbkText& path, bool recursive) const {
  std::vector<GbkText> values;
  return GetAllValues(values, path, recursive);
}

// ---- paths ------------------------------------------------------------------

std::unique_ptr<const ScriptJson::Resolved> ScriptJson::Resolve(const GbkText& path) const {
  auto under_root = std::make_unique<Resolved>();
  if (path.empty()) {
    under_root->walkable = true;
    return under_root;
  }
  auto steps = PathSteps(GbkToUtf16<wchar_t>(path));
  if (!steps) return nullptr;
  // A path that already starts at the root (by its bytes) and names a value
  // is kept; anything else is put under the root.
  const bool may_be_kept = path.compare(0, root_name_.size(), root_name_) == 0;
  if (may_be_kept) {
    auto kept = std::make_unique<Resolved>();
    kept->kept = true;
    const PathStep& first = steps->front();
    if (first.kind == PathStep::kIdentifier && first.text == Root()) {
      kept->steps.assign(steps->begin() + 1, steps->end());
      SetWalkable(kept->steps, kept->step_args, kept->walkable);
    } else {
      kept->steps = *steps;  // another global, such as data: for the statement to look up
      kept->at_global = true;
    }
    if (Holds(*kept)) return kept;
  }
  under_root->steps = std::move(*steps);
  SetWalkable(under_root->steps, under_root->step_args, under_root->walkable);
  return under_root;
}

std::wstring ScriptJson::Statement(const Resolved& path) const {
  if (path.at_global) return StatementOf(path.steps);
  const bool dot = !path.steps.empty() && path.steps.front().kind == PathStep::kIdentifier;
  return Root() + (dot ? L"." : L"") + StatementOf(path.steps);
}

bool ScriptJson::Holds(const Resolved& path) const {
  Variant holds;
  return Read(path, kReadHolds, std::nullopt, [&] { return Statement(path) + L" != null"; }, holds) &&
         LogicalOf(holds);
}

bool ScriptJson::CanWalk(const Resolved& path, bool with_index) const {
  return path.walkable && path.steps.size() + (with_index ? 1 : 0) <= kMaxWalkSteps;
}

bool ScriptJson::Walk(const Resolved& path, int32_t kind, std::optional<int32_t> index, Variant& value) const {
  if (!engine_) return false;
  const Variant head = Variant::Int(kind);
  const Variant tail = Variant::Int(index.value_or(0));
  return engine_->Call(kReadFunction, {{&head, 1}, path.step_args, {&tail, index ? 1u : 0u}}, value);
}

template <typename MakeStatement>
bool ScriptJson::Read(const Resolved& path, int32_t kind, std::optional<int32_t> index, MakeStatement statement,
                      Variant& value) const {
  if (CanWalk(path, index.has_value())) return Walk(path, kind, index, value);
  return Eval(statement(), value);
}

template <typename MakeStatement>
GbkText ScriptJson::ReadText(const Resolved& path, int32_t kind, std::optional<int32_t> index,
                             MakeStatement statement) const {
  Variant text;
  if (!Read(path, kind, index, statement, text)) return {};
  if (kind == kReadJson) return JsonTextOf(text);
  return kind == kReadText ? FinishedTextOf(text, true) : UnmarkedTextOf(text);
}

// ---- the engine -------------------------------------------------------------

std::wstring ScriptJson::Root() const { return GbkToUtf16<wchar_t>(root_name_); }

bool ScriptJson::Eval(const std::wstring& statement, Variant& value) const {
  return engine_ && engine_->Eval(statement, value);
}

bool ScriptJson::EvalLogical(const std::wstring& statement) const {
  Variant value;
  return Eval(statement, value) && LogicalOf(value);
}

GbkText ScriptJson::EvalText(const std::wstring& statement) const {
  Variant value;
  if (!Eval(statement, value)) return {};
  return TextOf(value);
}

bool ScriptJson::AddCode(const std::wstring& code) const { return engine_ && engine_->AddCode(code); }

bool ScriptJson::HandOver(const GbkText& text) const {
  return engine_ && engine_->SetGlobal(kHandedText, Variant::Text(GbkToUtf16<wchar_t>(text)));
}

bool ScriptJson::HandOverJson(const GbkText& json) const {
  std::wstring text = GbkToUtf16<wchar_t>(json);
  const bool is_json = MakeEngineLiteral(text);
  return engine_ && engine_->SetGlobal(kHandedText, is_json ? Variant::Text(text) : Variant::Null());
}

void ScriptJson::ClearHandOver() const {
  if (engine_) engine_->SetGlobal(kHandedText, Variant::Null());
}

void ScriptJson::CopyError(ScriptError& error) const {
  const ComPtr<IDispatch> fields = engine_->ErrorReport();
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
