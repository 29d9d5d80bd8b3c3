// ScriptJson: one JSON value kept alive inside a JavaScript engine (the
// Windows script control) and read and written by path.
//
// The value lives in one global script variable, the root, named "da". The
// reads hand the steps of their path to a function of the helper script,
// which walks them from the root in one call and compiles nothing; the
// writes build a short statement from fixed fragments, the root's name and
// the caller's path, and have the engine evaluate it. A read gives exactly
// what its statement would (a path the helper cannot walk the same way is
// read by the statement). Failures come back as empty results (false, the
// empty text, 0, an empty list, type -1, an object whose root is null);
// nothing throws.
//
// Parse checks the text against the JSON grammar in C++ (json_literal.h)
// and only then has the engine build the root by evaluating it, handed over
// as a string value, as a literal.
//
// Paths: the empty path is the root; otherwise a chain of access steps such as
// x, list[0].name or ['123'].附加信息 (see script_path.h). A path that is not
// a chain is refused before anything is evaluated. A path is resolved to start
// at the root: x becomes da.x, [0] becomes da[0], the empty path da; a path
// that begins with the bytes "da" and names a value is used as it is.
//
// Texts from the caller never run as script: JSON texts and value texts are
// put into the engine as string values, paths must be chains, and the one
// text the engine evaluates, Parse's, has passed the JSON grammar (so it can
// only be a literal).
//
// Backslash marker: SetText stores every backslash as U+2400, and every
// operation that hands out a text (all but GetAllValues) turns the marker back
// into a backslash, so such a backslash leaves the JSON writer bare.
//
// Texts cross to the engine through code page 936 (win/wide_text.h).
//
// Threads and COM: an object belongs to the thread that created it. Each
// object (copies included) initialises COM for that thread once and
// uninitialises it once when destroyed. Copies share the engine until one of
// them parses again.
//
// Logical results of writing operations: the statement's value, where true,
// false and numbers (non-zero) are what they are, texts and objects count as
// true, null and undefined as false, and a failed statement as false.
#pragma once

#include <windows.h>  // before the class: GetObject is a macro there
#include <oaidl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "win/com_apartment.h"
#include "win/com_ptr.h"

class ScriptEngine;
class Variant;

// The engine's report of the last error, as ScriptJson::Parse copies it.
struct ScriptError {
  int32_t Number = 0;
  GbkText Source;
  GbkText Description;
  GbkText HelpFile;
  int32_t HelpContext = 0;
  GbkText Text;  // the source text of the failing line
  int32_t Line = 0;
  int32_t Column = 0;
};

// Type codes of ScriptJson::GetType (3 is never returned).
enum ScriptJsonType : int32_t {
  kJsonNull = 0,  // null or undefined, including a missing last member
  kJsonLogical = 1,
  kJsonNumber = 2,
  kJsonObject = 4,
  kJsonArray = 5,
  kJsonText = 6,
  kJsonOther = -1,  // a function, date, regular expression, or a failed path
};

class ScriptJson {
 public:
  // Root "da"; runs Init.
  ScriptJson();
  ~ScriptJson();
  // A copy shares the engine (a new counted reference) and the root name.
  ScriptJson(const ScriptJson& other);
  ScriptJson(ScriptJson&& other) noexcept;
  ScriptJson& operator=(ScriptJson other) noexcept;

  // Creates a new engine (the old one is released): the script control with
  // "JavaScript", the helper script, an empty root object, str_Code and
  // str_reg. The engine stays empty when the control cannot be created.
  void Init();
  // Loads `json` into a fresh engine. True when the root then holds a value
  // other than null. With `error`, the engine's error report is copied into
  // it (0 and empty texts when there was none); without an engine, `error`
  // is left alone.
  bool Parse(const GbkText& json, ScriptError* error = nullptr);
  bool Clear();
  GbkText ToJson() const;
  // Text mode stores `value` as a text; JSON mode reads `value` as JSON and
  // merges it into an object at the path, or stores it there.
  bool SetText(const GbkText& path = {}, const GbkText& value = {}, bool json_mode = false);
  bool SetValue(const GbkText& path = {}, const GbkText& json = {});
  // Rewrites `path` in place to start at the root (a refused path stays as it
  // is) and tells whether it holds a value other than null or undefined.
  bool ResolvePath(GbkText& path) const;
  bool Exists(const GbkText& path = {}) const;
  int32_t GetType(const GbkText& path = {}) const;
  GbkText GetText(const GbkText& path = {}, bool json_form = false) const;
  // Replaces `names` by the member names of the plain object at the path, in
  // enumeration order, without function members; returns their number.
  int32_t GetMemberNames(std::vector<GbkText>& names, const GbkText& path = {}) const;
  int32_t GetMemberNames(const GbkText& path = {}) const;
  int32_t GetCount(const GbkText& path = {}) const;
  // A new object with its own engine holding a copy of the value at the path.
  ScriptJson GetObject(const GbkText& path = {}) const;
  // Adds the value (read as JSON when `raw`, else as a text) at the end or at
  // the start of the array at the path; anything else there is first
  // replaced by an empty array. True when the item was added.
  bool AddArrayItem(const GbkText& value = {}, const GbkText& path = {}, bool raw = false, bool at_start = false);
  ScriptJson GetArrayItem(int32_t index = 0, const GbkText& path = {}) const;
  GbkText GetArrayItemText(int32_t index = 0, const GbkText& path = {}, bool json_form = false) const;
  bool SetArrayItem(int32_t index = 0, const GbkText& path = {}, const GbkText& value = {}, bool raw = false);
  // True when an item was removed.
  bool RemoveArrayItem(int32_t index = 0, const GbkText& path = {});
  bool DeleteMember(const GbkText& path = {});
  bool SetNumber(const GbkText& path = {}, int64_t number = 0);
  double GetNumber(const GbkText& path = {}) const;
  GbkText GetJson(const GbkText& path = {}) const;
  // A new counted reference to the engine; empty if there is none.
  ComPtr<IDispatch> GetEngine() const;
  // Replaces `values` by the texts, numbers and logical values among the
  // members at the path (descending into objects and arrays when
  // `recursive`); returns their number. Markers are not turned back here.
  int32_t GetAllValues(std::vector<GbkText>& values, const GbkText& path = {}, bool recursive = false) const;
  int32_t GetAllValues(const GbkText& path = {}, bool recursive = false) const;

 private:
  struct Resolved;
  // The path resolved to start at the root; null for a refused path.
  std::unique_ptr<const Resolved> Resolve(const GbkText& path) const;
  // The resolved path as it goes into a statement.
  std::wstring Statement(const Resolved& path) const;
  // Whether the resolved path names a value other than null or undefined.
  bool Holds(const Resolved& path) const;
  // Whether the helper's get__read can walk the path (and then an index).
  bool CanWalk(const Resolved& path, bool with_index) const;
  // get__read of `kind` at the path, then at its item `index` if given.
  bool Walk(const Resolved& path, int32_t kind, std::optional<int32_t> index, Variant& value) const;
  // Walk where the path can be walked, else the evaluation of `statement()`,
  // which gives the same value.
  template <typename MakeStatement>
  bool Read(const Resolved& path, int32_t kind, std::optional<int32_t> index, MakeStatement statement,
            Variant& value) const;
  // Read of a text, with every backslash marker turned back.
  template <typename MakeStatement>
  GbkText ReadText(const Resolved& path, int32_t kind, std::optional<int32_t> index, MakeStatement statement) const;

  bool Eval(const std::wstring& statement, Variant& value) const;
  bool EvalLogical(const std::wstring& statement) const;
  GbkText EvalText(const std::wstring& statement) const;
  bool AddCode(const std::wstring& code) const;
  // Puts `text` into the engine's str_host as a string value, or clears it.
  bool HandOver(const GbkText& text) const;
  // Puts a JSON text into str_host as Parse reads it (json_literal.h), or
  // null when it is not JSON; get__json(str_host) then gives its value.
  bool HandOverJson(const GbkText& json) const;
  void ClearHandOver() const;
  void CopyError(ScriptError& error) const;
  std::wstring Root() const;

  ComApartment apartment_;  // declared first: outlives the engine
  GbkText root_name_;
  std::shared_ptr<ScriptEngine> engine_;  // shared by copies
};
