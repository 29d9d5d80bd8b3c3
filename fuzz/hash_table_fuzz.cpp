// HashTable: a table loaded from a buffer (a well-formed one built from the
// input, possibly damaged, or the input's raw bytes) or initialised with the
// input's parameters, then a run of changes and reads, all against the model
// of reference/table_model.h: every result, every value and tag, the order of
// keys, values and iteration, the text search, and in the end the exact bytes
// of Serialize and a Load of them. Both hash forms and every form of the text
// scan and byte comparison are used, as the input chooses.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "reference/table_model.h"
#include "base/processor_features.h"
#include "base/text_length.h"
#include "table/hash_functions.h"
#include "table/hash_table.h"

namespace {

using reference::Key;
using reference::TableModel;
using reference::Value;
namespace kind = reference::kind;

// ---- objects of value kind 99 ----------------------------------------------------

constexpr int kCreated = -1;  // the payload of an object made by Create

// The block behind a TableObject. Objects casts the handle back to this type, so a handle given to
// it must come from Make.
struct Payload {
  int value;
};

// The handler through which the table makes, copies and frees stored objects. Create and Clone
// both go through Make, so live rises once per object and falls once per Release, and the
// destructor of Run can demand that it ends at zero.
class Objects : public ObjectHandler {
 public:
  ObjectHandler* Copy() const override { return nullptr; }
  // The payload -1 cannot be mistaken for that of an argument, because SomeValue masks its
  // payloads to 0 through 0xFFFF. CheckValue can therefore tell a newly created object from a
  // clone.
  TableObject Create() override { return Make(kCreated); }
  TableObject Clone(const TableObject& object) override { return Make(static_cast<Payload*>(object)->value); }
  // The object must not be null: delete would accept it, but the count would still drop and no
  // longer match the objects made.
  void Release(TableObject object) override {
    --live;
    delete static_cast<Payload*>(object);
  }
  TableObject Make(int value) {
    ++live;
    return new Payload{value};
  }
  static int ValueOf(TableObject object) { return static_cast<Payload*>(object)->value; }

  int live = 0;
};

// ---- arguments ---------------------------------------------------------------------

// A key argument in one of the forms a caller can pass, and what the table
// must make of it.
struct KeyArg {
  // The order matters. SomeKey casts drawn numbers to this type and relies on the two integer
  // forms being 0 and 1 and the four run forms being 2 through 5.
  enum Form { kInt32, kInt64, kText, kBytes, kCText, kRaw } form = kInt32;
  int64_t integer = 0;
  std::string run;
  // Filled by key(), which is const, hence mutable. It lives here because the TableKey refers to
  // it, so the KeyArg has to outlive the call that uses the key.
  mutable ByteBuffer bytes;

  // The argument refers to this object's own run (or its copy as bytes).
  TableKey key() const {
    switch (form) {
      case kInt32: return TableKey(static_cast<int32_t>(integer));
      case kInt64: return TableKey(integer);
      case kText: return TableKey(run);
      case kBytes:
        bytes.assign(run.begin(), run.end());
        return TableKey(bytes);
      case kCText: return TableKey(run.c_str());
      default: return TableKey::Bytes(run.data(), run.size());
    }
  }
  // The key the table sees, or none when it refuses the argument.
  std::optional<Key> As(int32_t key_kind) const {
    // An integer key kind refuses a run and a run kind refuses an integer. That refusal is the
    // empty result, which callers take to mean that the model must stay unchanged.
    const bool integer_form = form == kInt32 || form == kInt64;
    Key k;
    switch (key_kind) {
      case kind::kInt32:
        if (!integer_form) return std::nullopt;
        // A 64-bit argument keeps its low half, so 0x100000005 becomes key 5. Going through
        // uint32_t leaves the upper half of the model's key zero: -1 is held as 0xFFFFFFFF, which
        // is also what CheckKey compares.
        k.integer = static_cast<uint32_t>(form == kInt32 ? static_cast<int32_t>(integer) : integer);
        return k;
      case kind::kInt64:
        if (!integer_form) return std::nullopt;
        // The 32-bit form is widened with its sign, so -3 becomes 0xFFFFFFFFFFFFFFFD and names the
        // same key as a 64-bit -3.
        k.integer = static_cast<uint64_t>(form == kInt32 ? int64_t{static_cast<int32_t>(integer)} : integer);
        return k;
      case kind::kText:
      case kind::kBytes:
        if (integer_form) return std::nullopt;
        // Text and C text end at their first zero byte, while bytes and raw runs keep their full
        // length: 'a', 'b', 0, 'c' gives the key "ab" in the first two forms and four bytes in the
        // others. Without a zero byte, find returns npos and substr takes the whole run.
        k.run = form == kBytes || form == kRaw ? run : run.substr(0, run.find('\0'));
        // An empty run is no key. This test comes after the cut, so a text that begins with a zero
        // byte is refused too.
        if (k.run.empty()) return std::nullopt;
        return k;
      default: return std::nullopt;
    }
  }
};

// A value argument in any form, and what the table stores for it.
struct ValueArg {
  // SomeValue casts 0 through 10 to this type and draws the forms for text and bytes from the
  // range kText to kCText, so kBytes has to stay between those two.
  enum Form { kInt16, kInt32, kInt64, kBool, kFloat, kDouble, kDateTime, kText, kBytes, kCText, kObject } form = kInt32;
  int64_t integer = 0;
  double real = 0;
  std::string run;
  mutable ByteBuffer bytes;
  TableObject object = nullptr;  // owned by the fuzzer's Objects

  // As KeyArg::key: the argument refers to this object.
  TableValue value() const {
    switch (form) {
      case kInt16: return TableValue(static_cast<int16_t>(integer));
      case kInt32: return TableValue(static_cast<int32_t>(integer));
      case kInt64: return TableValue(integer);
      case kBool: return TableValue(integer != 0);
      case kFloat: return TableValue(static_cast<float>(real));
      case kDouble: return TableValue(real);
      case kDateTime: return TableValue::DateTime(static_cast<uint64_t>(integer));
      case kText: return TableValue(run);
      case kBytes:
        bytes.assign(run.begin(), run.end());
        return TableValue(bytes);
      case kCText: return TableValue(run.c_str());
      default: return TableValue::Object(object);
    }
  }
  // The integer a TableValue of an integer form carries.
  int64_t Integer() const {
    // Narrowing comes first and sign extension second, so 0x10001 in the 16-bit form carries 1,
    // and 0xFFFF carries -1. A bool carries 0 or 1 whatever the integer was.
    switch (form) {
      case kInt16: return static_cast<int16_t>(integer);
      case kInt32: return static_cast<int32_t>(integer);
      case kBool: return integer != 0 ? 1 : 0;
      default: return integer;
    }
  }
  // The float form is rounded to float before it is widened again. A 0.1 passed as float and
  // stored in a double column thus differs in its bits from a 0.1 passed as double.
  double Real() const { return form == kFloat ? static_cast<double>(static_cast<float>(real)) : real; }

  // An empty result means the table refuses the argument for this value kind. Unlike a key, an
  // empty run is a valid value.
  std::optional<Value> As(int32_t value_kind) const {
    const bool integer_form = form == kInt16 || form == kInt32 || form == kInt64 || form == kBool;
    const bool real_form = form == kFloat || form == kDouble;
    Value v;
    switch (value_kind) {
      case kind::kInt16:
      case kind::kInt32:
      case kind::kBool:
      case kind::kInt64: {
        if (!integer_form) return std::nullopt;
        const auto bits = static_cast<uint64_t>(Integer());
        // The bits are cut to the width of the kind with the upper part zero, so -1 is 0xFFFF,
        // 0xFFFFFFFF or all 64 bits set. A bool column masks like a 32-bit one and does not
        // normalise: a 32-bit argument of 5 is stored as 5, not 1.
        v.bits = value_kind == kind::kInt16 ? bits & 0xFFFF : value_kind == kind::kInt64 ? bits : bits & 0xFFFFFFFFu;
        return v;
      }
      case kind::kFloat: {
        if (!integer_form && !real_form) return std::nullopt;
        // An integer is converted straight to float. A detour through double would round twice and
        // could give a different last bit for large 64-bit numbers.
        const float f = integer_form ? static_cast<float>(Integer()) : static_cast<float>(Real());
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        v.bits = bits;
        return v;
      }
      case kind::kDouble: {
        if (!integer_form && !real_form) return std::nullopt;
        const double d = integer_form ? static_cast<double>(Integer()) : Real();
        std::memcpy(&v.bits, &d, 8);
        return v;
      }
      case kind::kDateTime:
        if (form == kDateTime) {
          v.bits = static_cast<uint64_t>(integer);
          return v;
        }
        // A double is taken over bit for bit, not converted to an integer. The float form falls
        // through to the refusal below.
        if (form == kDouble) {
          std::memcpy(&v.bits, &real, 8);
          return v;
        }
        return std::nullopt;
      case kind::kText:
      case kind::kBytes:
        if (form != kText && form != kBytes && form != kCText) return std::nullopt;
        v.run = form == kBytes ? run : run.substr(0, run.find('\0'));
        return v;
      case kind::kObject:
        if (form != kObject) return std::nullopt;
        // A null object is accepted but leaves the model's object empty. CheckValue then expects a
        // null handle from a borrowed read and a newly created object from a cloning one.
        if (object) v.object = Objects::ValueOf(object);
        return v;
      default: return std::nullopt;
    }
  }
};

// ---- the run -------------------------------------------------------------------------

class Run {
 public:
  Run(FuzzedDataProvider& in, bool crc) : in_(in), model_(crc) { table_.SetObjectHandler(&objects_); }
  // The table goes first, because it gives its stored objects back through the handler. The
  // argument objects belong to this class and follow, and after that the count has to be zero:
  // above it an object leaked, below it one was released twice.
  ~Run() {
    table_.Release();
    for (TableObject o : argument_objects_) objects_.Release(o);
    FUZZ_CHECK(objects_.live == 0);  // every object made was released once
  }

  void Setup();
  void Operate();
  void CheckAll(bool with_bytes);
  void Finish();

 private:
  // Inputs.
  std::string SomeRun(size_t longest) {
    static constexpr char kBytes[] = {'a', 'b', 'c', 'k', '\0', '\x81', '\x40', '\xB0', '\xA1', '\xFF', 'x', '1', '\x80', '\x7F'};
    std::string run;
    const size_t length = in_.ConsumeIntegralInRange<size_t>(0, longest);
    const bool raw = in_.ConsumeIntegralInRange<int>(0, 3) == 0;
    // The loop also ends when the input is used up, so a run can be shorter than the length drawn
    // for it.
    while (run.size() < length && in_.remaining_bytes() > 0) {
      const auto b = in_.ConsumeIntegral<uint8_t>();
      // The small alphabet makes equal runs and shared beginnings common, which random bytes would
      // seldom give. The array is a plain list without a terminator, so sizeof is its number of
      // entries: with 14 of them, a drawn 18 picks index 4.
      run += raw ? static_cast<char>(b) : kBytes[b % sizeof kBytes];
    }
    return run;
  }
  KeyArg SomeKey();
  ValueArg SomeValue();

  // Checks of what the table hands out.
  void CheckKey(const TaggedValue& got, const Key& want) const;
  // The flag cloned tells how the value was read: false for Get, which lends the stored object,
  // true for the calls that hand out an object the caller has to release.
  void CheckValue(const TaggedValue& got, const Value& want, bool cloned) const;
  // Resetting the value after the release means a second Drop finds no owned object and does not
  // release it again. Whatever receives an owned copy has to end here or the final count is off.
  void Drop(TaggedValue& v) {
    if (v.owns_object()) objects_.Release(v.object());
    v = TaggedValue();
  }
  void Drop(TableList& list) {
    for (TaggedValue& v : list) Drop(v);
    list.clear();
  }

  void Set(bool with_lengths);
  void SetAt();
  void Accumulate();
  void SearchValues();
  void SearchText();
  void StepCursor();
  void Helpers();
  ByteBuffer BuiltBuffer();

  FuzzedDataProvider& in_;
  // Declared before table_, which holds its address. Members are destroyed in reverse order, so
  // the handler outlives the table.
  Objects objects_;
  HashTable table_;
  TableModel model_;
  // The objects made for arguments. They are released in the destructor and not after the call, so
  // the table has to keep a copy of its own: releasing or adopting the argument would upset the
  // count.
  std::vector<TableObject> argument_objects_;
  // These keep their contents from one step to the next, even across a Release or a new Setup, and
  // are dropped only in Finish. The table therefore has to release an owned object it finds in
  // them before it writes a new one, or the count would not reach zero.
  TaggedValue cursor_key_, cursor_value_;  // the iteration's variables
};

// Prefers keys the model already holds, so that replacing, reading and removing often hit an
// entry. Both the integer and the run are filled whatever the key kind, since the form chosen last
// may be one the table refuses.
KeyArg Run::SomeKey() {
  KeyArg arg;
  const std::vector<const reference::Entry*> present = model_.BucketOrder();
  const bool reuse = !present.empty() && in_.ConsumeBool();
  const bool run_kind = model_.key_kind() == kind::kText || model_.key_kind() == kind::kBytes;
  if (reuse) {
    const Key& k = present[in_.ConsumeIntegralInRange<size_t>(0, present.size() - 1)]->key;
    // A 32-bit key comes back without its sign, so a stored -3 arrives here as 4294967293. The
    // 32-bit form chosen for reused keys below casts it to -3 again, which names the same entry.
    arg.integer = static_cast<int64_t>(k.integer);
    arg.run = k.run;
  } else if (in_.ConsumeBool()) {
    arg.integer = in_.ConsumeIntegralInRange<int64_t>(-3, 40);
  } else {
    arg.integer = in_.ConsumeIntegral<int64_t>();
  }
  if (!reuse) arg.run = SomeRun(in_.ConsumeBool() ? 6 : 40);
  // Usually a form the table takes; sometimes any form.
  if (in_.ConsumeIntegralInRange<int>(0, 9) == 0) {
    arg.form = static_cast<KeyArg::Form>(in_.ConsumeIntegralInRange<int>(0, 5));
  } else if (run_kind) {
    // A text form would cut the run at its zero byte and name another key, or none. Such runs go
    // in as bytes or raw, so a reused key really finds its entry.
    const bool has_zero = arg.run.find('\0') != std::string::npos;
    arg.form = has_zero ? (in_.ConsumeBool() ? KeyArg::kBytes : KeyArg::kRaw)
                        : static_cast<KeyArg::Form>(in_.ConsumeIntegralInRange<int>(2, 5));
  } else {
    arg.form = in_.ConsumeBool() ? KeyArg::kInt32 : KeyArg::kInt64;
    if (reuse && model_.key_kind() == kind::kInt32) arg.form = KeyArg::kInt32;
  }
  return arg;
}

// Nine times in ten the form suits the value kind. Integer, real and run are each drawn whatever
// the form, so an unsuitable form still carries varied contents.
ValueArg Run::SomeValue() {
  ValueArg arg;
  // Indexed by the value kind minus kInt16, so the rows must stay in the order of kinds 2 to 8.
  // The last row includes float on purpose of the draw: a date column refuses it, and that refusal
  // is compared as well.
  static constexpr ValueArg::Form kFormsOf[][3] = {
      {ValueArg::kInt16, ValueArg::kInt32, ValueArg::kBool},      // 2
      {ValueArg::kInt32, ValueArg::kInt64, ValueArg::kInt16},     // 3
      {ValueArg::kInt64, ValueArg::kInt32, ValueArg::kBool},      // 4
      {ValueArg::kFloat, ValueArg::kDouble, ValueArg::kInt32},    // 5
      {ValueArg::kDouble, ValueArg::kFloat, ValueArg::kInt64},    // 6
      {ValueArg::kBool, ValueArg::kInt32, ValueArg::kInt64},      // 7
      {ValueArg::kDateTime, ValueArg::kDouble, ValueArg::kFloat}, // 8
  };
  const int32_t vk = model_.value_kind();
  if (in_.ConsumeIntegralInRange<int>(0, 9) == 0) {
    arg.form = static_cast<ValueArg::Form>(in_.ConsumeIntegralInRange<int>(0, 10));
  } else if (vk >= kind::kInt16 && vk <= kind::kDateTime) {
    arg.form = kFormsOf[vk - kind::kInt16][in_.ConsumeIntegralInRange<int>(0, 2)];
  } else if (vk == kind::kText || vk == kind::kBytes) {
    arg.form = static_cast<ValueArg::Form>(in_.ConsumeIntegralInRange<int>(ValueArg::kText, ValueArg::kCText));
  } else {
    arg.form = ValueArg::kObject;
  }
  // Small numbers make equal values, zero divisors and division by -1 likely. The second case
  // takes the limits of each width, and 0x10001, which a 16-bit column stores as 1.
  switch (in_.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: arg.integer = in_.ConsumeIntegralInRange<int64_t>(-3, 3); break;
    case 1: arg.integer = in_.PickValueInArray<int64_t>({INT16_MIN, INT16_MAX, INT32_MIN, INT32_MAX, INT64_MIN, INT64_MAX, 0x10001}); break;
    default: arg.integer = in_.ConsumeIntegral<int64_t>();
  }
  uint64_t bits = in_.ConsumeIntegral<uint64_t>();
  if (in_.ConsumeBool()) {
    // Quarters of an integer, so 3 gives 0.75: small ones are exact in float and double and
    // compare equal after conversion. The other branch takes raw bits and so also reaches NaN,
    // infinities and denormals.
    arg.real = static_cast<double>(arg.integer) / 4;
  } else {
    std::memcpy(&arg.real, &bits, 8);
  }
  arg.run = SomeRun(in_.ConsumeBool() ? 4 : 40);
  // One object argument in four stays null, which the table has to accept as an entry without an
  // object.
  if (arg.form == ValueArg::kObject && in_.ConsumeIntegralInRange<int>(0, 3) != 0) {
    arg.object = objects_.Make(static_cast<int>(arg.integer & 0xFFFF));
    argument_objects_.push_back(arg.object);
  }
  return arg;
}

// Tag and contents both have to match. Integer keys are compared as full 64-bit patterns, so a
// 32-bit key handed out with its sign extended into the upper half would fail.
void Run::CheckKey(const TaggedValue& got, const Key& want) const {
  switch (model_.key_kind()) {
    case kind::kText:
      FUZZ_CHECK(got.tag() == 0x80000004 && got.text() == want.run);
      break;
    case kind::kBytes:
      FUZZ_CHECK(got.tag() == 0x80000005 && got.bytes() == ByteBuffer(want.run.begin(), want.run.end()));
      break;
    case kind::kInt64: FUZZ_CHECK(got.tag() == 0x80000401 && got.bits() == want.integer); break;
    default: FUZZ_CHECK(got.tag() == 0x80000301 && got.bits() == want.integer);
  }
}

void Run::CheckValue(const TaggedValue& got, const Value& want, bool cloned) const {
  FUZZ_CHECK(got.tag() == model_.value_tag());
  switch (model_.value_kind()) {
    case kind::kText: FUZZ_CHECK(got.text() == want.run); break;
    case kind::kBytes: FUZZ_CHECK(got.bytes() == ByteBuffer(want.run.begin(), want.run.end())); break;
    case kind::kObject:
      if (!cloned) {
        FUZZ_CHECK(!got.owns_object());
        // The handle has to be null exactly when the model holds no object. The payload is
        // compared only afterwards, since ValueOf would dereference null.
        FUZZ_CHECK((got.object() == nullptr) == !want.object);
        if (want.object) FUZZ_CHECK(Objects::ValueOf(got.object()) == *want.object);
      } else {
        // A copy of the stored object, or a new one for an entry that holds none.
        FUZZ_CHECK(got.owns_object() && got.object() != nullptr);
        FUZZ_CHECK(Objects::ValueOf(got.object()) == (want.object ? *want.object : kCreated));
      }
      break;
    default: FUZZ_CHECK(got.bits() == want.bits);
  }
}

ByteBuffer Run::BuiltBuffer() {
  // A header from the input (mostly sensible kinds and options), then
  // entries written in the form, from a small key space so that keys repeat.
  const uint32_t key_kind = in_.PickValueInArray<uint32_t>({3, 4, 10, 11, 10, 11, 5});
  const uint32_t value_kind = in_.PickValueInArray<uint32_t>({2, 3, 4, 5, 6, 7, 8, 10, 11, 99, 1});
  const uint32_t buckets = in_.PickValueInArray<uint32_t>({16, 16, 32, 64, 17, 0, 512, 0xFFFFFFF0u});
  const uint32_t factor = in_.PickValueInArray<uint32_t>({0x3F400000, 0x3F000000, 0x3E800000, 0x3F800000, 0x3DCCCCCD,
                                                            0x3D4CCCCD, 0x7FC00000, 0});
  // The header takes 44 bytes, and those not written below stay zero. The total length at 0 and
  // the entry count at 40 are filled in last, when the entries have been appended.
  ByteBuffer out(44, 0);
  auto put = [&](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
  put(4, key_kind);
  put(8, value_kind);
  put(12, buckets);
  put(16, factor);
  put(20, in_.PickValueInArray<uint32_t>({1, 0, 7}));
  put(24, in_.ConsumeIntegralInRange<uint32_t>(0, 1));
  put(28, in_.PickValueInArray<uint32_t>({0, 1, 0x100}));
  const auto entries = in_.ConsumeIntegralInRange<uint32_t>(0, 40);
  auto append = [&](const std::string& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
  using reference::LittleEndian;
  auto run_field = [&](uint32_t field_kind) {
    const std::string run = SomeRun(in_.ConsumeBool() ? 3 : 20);
    // The length of a text counts its closing zero: "ab" is written as 3 in four bytes, then 'a',
    // 'b', 0. A bytes field has the number 1 first, then the plain length, then the run with no
    // terminator.
    if (field_kind == kind::kText) {
      append(LittleEndian(run.size() + 1, 4) + run + '\0');
    } else {
      append(LittleEndian(1, 4) + LittleEndian(run.size(), 4) + run);
    }
  };
  for (uint32_t i = 0; i < entries && in_.remaining_bytes() > 0; ++i) {
    if (key_kind == kind::kText || key_kind == kind::kBytes) {
      run_field(key_kind);
    } else {
      // With 31 possible keys and up to 40 entries, repeats are likely, so loading has to deal
      // with a key it already holds.
      append(LittleEndian(in_.ConsumeIntegralInRange<uint64_t>(0, 30), key_kind == kind::kInt64 ? 8 : 4));
    }
    if (value_kind == kind::kText || value_kind == kind::kBytes) {
      run_field(value_kind);
    } else {
      // Fixed-size values take four bytes even for the 16-bit kind, and eight for the kinds that
      // IsEightByteKind names. LittleEndian keeps the low bytes of the drawn number.
      append(LittleEndian(in_.ConsumeIntegral<uint64_t>(), reference::IsEightByteKind(static_cast<int32_t>(value_kind)) ? 8 : 4));
    }
  }
  put(0, static_cast<uint32_t>(out.size()));
  // This is the number drawn, not the number written. When the input ran out in the loop, the
  // count promises more entries than follow, and Load meets the end of the buffer early.
  put(40, entries);
  // Damage, sometimes: a cut (anywhere, or a few bytes off the end, with the
  // length field following it or not), a byte changed, a lying count or
  // length, bytes added.
  const bool follow = in_.ConsumeBool();
  // Four cases in ten leave the buffer whole. The header is still complete at this point, so the
  // writes at 0 and 40 stay inside it.
  switch (in_.ConsumeIntegralInRange<int>(0, 9)) {
    case 0: out.resize(in_.ConsumeIntegralInRange<size_t>(0, out.size())); break;
    case 1: out.resize(out.size() - std::min(out.size(), in_.ConsumeIntegralInRange<size_t>(1, 8))); break;
    case 2:
      if (out.size() > 44) out[in_.ConsumeIntegralInRange<size_t>(44, out.size() - 1)] = in_.ConsumeIntegral<uint8_t>();
      break;
    case 3: put(40, in_.ConsumeIntegral<uint32_t>()); break;
    case 4: put(0, in_.ConsumeIntegral<uint32_t>()); break;
    case 5: out.resize(out.size() + in_.ConsumeIntegralInRange<size_t>(1, 9), 0); break;
    default: break;
  }
  // A cut may have left less than a header, hence the size test. When follow is set, this also
  // overwrites the false length written by case 4.
  if (follow && out.size() >= 44) put(0, static_cast<uint32_t>(out.size()));
  // Exactly as long as it is, so that a read past its end is a memory error.
  return ByteBuffer(out.begin(), out.end());
}

// Gives table and model the same start. Operate calls it again in mid-run, so each path also has
// to replace a table that already has entries, and the model has to drop the same state.
void Run::Setup() {
  switch (in_.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: {
      ByteBuffer raw = in_.ConsumeBytes<uint8_t>(in_.ConsumeIntegralInRange<size_t>(0, 2048));
      // Bucket counts stay small: most raw ones are huge and would load as
      // 2^22 buckets, and a load factor far below 1/20 doubles the table on
      // every insertion; every later operation would walk those buckets at a
      // hundred times the cost of a small table (the table tests load such
      // headers).
      if (raw.size() >= 16) {
        // The bucket count is the little-endian number at 12. Masking its second byte and clearing
        // the upper two leaves at most 0x1FFF, or 8191.
        raw[13] &= 0x1F;
        raw[14] = raw[15] = 0;
      }
      if (raw.size() >= 44 && in_.ConsumeBool()) {
        const auto size = static_cast<uint32_t>(raw.size());  // a length field that lets the entries be read
        std::memcpy(raw.data(), &size, 4);
      }
      if (raw.size() >= 20) {
        float factor;
        std::memcpy(&factor, raw.data() + 16, 4);
        // Factors at or below 1e-7, zero and negative ones pass unchanged, and so does NaN, for
        // which both comparisons are false. Load still meets those odd values.
        if (factor > 1e-7f && factor < 0.05f) factor = 0.05f;
        std::memcpy(raw.data() + 16, &factor, 4);
      }
      FUZZ_CHECK(table_.Load(raw) == model_.Load(raw));
      break;
    }
    case 1: {
      const int32_t key_kind = in_.PickValueInArray<int32_t>({3, 4, 10, 11, 0, 5});
      const int32_t value_kind = in_.PickValueInArray<int32_t>({2, 3, 4, 5, 6, 7, 8, 10, 11, 99, 9});
      const int32_t capacity = in_.PickValueInArray<int32_t>({16, 0, -5, 15, 20, 100, 512, INT32_MIN});
      const float factor = in_.PickValueInArray<float>({0.75f, 0.5f, 1.0f, 0.0f, -3.0f, 1e-8f, 0.3f, 0.05f});
      const uint32_t auto_shrink = in_.ConsumeIntegralInRange<uint32_t>(0, 1);
      const uint32_t no_pool = in_.ConsumeIntegralInRange<uint32_t>(0, 1);
      const uint32_t keep_order = in_.ConsumeIntegralInRange<uint32_t>(0, 1);
      // Init has to succeed for each combination drawn here, including key kinds 0 and 5, negative
      // capacities and a negative factor. How it adjusts them is compared later through the
      // model's counts and kinds.
      FUZZ_CHECK(table_.Init(key_kind, value_kind, capacity, factor, auto_shrink, no_pool, keep_order));
      model_.Init(key_kind, value_kind, capacity, factor, auto_shrink, no_pool, keep_order);
      break;
    }
    default: {
      const ByteBuffer built = BuiltBuffer();
      FUZZ_CHECK(table_.Load(built) == model_.Load(built));
    }
  }
}

void Run::Set(bool with_lengths) {
  const KeyArg key = SomeKey();
  const ValueArg value = SomeValue();
  const bool keep = in_.ConsumeIntegralInRange<int>(0, 3) == 0;
  const std::optional<Key> k = key.As(model_.key_kind());
  const std::optional<Value> v = value.As(model_.value_kind());
  // The model answers with the result codes, which are SetResult's values.
  SetResult want = SetResult::kRefused;
  // The model changes only if the table is initialised and both arguments are acceptable;
  // otherwise want stays kRefused. The empty position means an insertion without a chosen place,
  // while SetAt passes one.
  if (model_.initialised() && k && v) want = static_cast<SetResult>(model_.Insert(*k, *v, keep, std::nullopt));
  if (!with_lengths) {
    // Set and Put share one expected result, so the input is free to choose between them.
    FUZZ_CHECK(in_.ConsumeBool() ? table_.Set(key.key(), value.value(), keep) == want
                                 : table_.Put(key.key(), value.value(), keep) == want);
    return;
  }
  // The same insertion through SetWithLengths with lengths that cover the
  // whole argument: raw bytes of exactly the run the model took.
  if (key.form == KeyArg::kInt32 || key.form == KeyArg::kInt64 || !k) {
    FUZZ_CHECK(table_.SetWithLengths(key.key(), std::nullopt, value.value(), std::nullopt, keep) == want);
    return;
  }
  // The raw key points into k, which lives to the end of this function. Its run is already cut at
  // a zero byte where the original form was text, so the length matches the key the model
  // inserted.
  const TableKey raw_key = TableKey::Bytes(k->run.data(), k->run.size());
  FUZZ_CHECK(table_.SetWithLengths(raw_key, static_cast<uint32_t>(k->run.size()), value.value(), std::nullopt, keep) ==
             want);
}

void Run::SetAt() {
  const KeyArg key = SomeKey();
  const ValueArg value = SomeValue();
  const bool keep = in_.ConsumeIntegralInRange<int>(0, 3) == 0;
  const int32_t position = in_.ConsumeIntegralInRange<int32_t>(-1, model_.count() + 2);
  const std::optional<Key> k = key.As(model_.key_kind());
  const std::optional<Value> v = value.As(model_.value_kind());
  SetResult want = SetResult::kRefused;
  if (model_.initialised() && model_.keep_order() && k && v) {
    // Positions count from 1 for the table and from 0 for the model. The subtraction is unsigned,
    // so position 1 gives 0, while 0 gives 0xFFFFFFFF and -1 gives 0xFFFFFFFE, which the model
    // sees as places far beyond the end.
    want = static_cast<SetResult>(model_.Insert(*k, *v, keep, static_cast<uint32_t>(position) - 1));
  }
  FUZZ_CHECK(table_.SetAt(key.key(), value.value(), position, keep) == want);
}

// Integer arithmetic that wraps at the width of Int and returns the bits with the upper part zero,
// as the model stores them. For int16_t, 0x7FFF plus 1 gives 0x8000. The flag done turns false
// only for a division by zero.
template <typename Int>
uint64_t Wrapped(uint64_t a_bits, uint64_t b_bits, int op, bool& done) {
  using U = std::make_unsigned_t<Int>;
  const U a = static_cast<U>(a_bits), b = static_cast<U>(b_bits);
  const Int sa = static_cast<Int>(a), sb = static_cast<Int>(b);
  done = true;
  switch (op) {
    case 0: return static_cast<U>(static_cast<uint64_t>(a) + b);
    case 1: return static_cast<U>(static_cast<uint64_t>(a) - b);
    // Without the widening, two uint16_t operands would be promoted to int, and 0xFFFF times
    // 0xFFFF overflows that, which is undefined. In uint64_t the product wraps and the outer cast
    // keeps the low bits.
    case 2: return static_cast<U>(static_cast<uint64_t>(a) * b);
    case 3:
      if (sb == 0) {
        done = false;
        return a;
      }
      // Dividing the most negative value by -1 overflows the signed type and is undefined, so the
      // quotient is formed by unsigned negation: for int16_t, 0x8000 gives 0x8000.
      if (sb == -1) return static_cast<U>(U{0} - a);  // the most negative value gives itself
      // The signed quotient truncates toward zero, so -7 by 2 gives -3, not -4.
      return static_cast<U>(static_cast<Int>(sa / sb));
    // An operation outside 0 to 3 leaves the value as it is and still counts as done. The drawn
    // range of -1 to 4 reaches this from both sides.
    default: return a;
  }
}

// Works on bit patterns and computes in Real itself, so a float result is rounded to float.
// Division by zero is no failure here, unlike for integers: it gives an infinity or NaN, which is
// stored.
template <typename Real, typename Bits>
Bits RealResult(Bits a_bits, Bits b_bits, int op) {
  Real a, b;
  std::memcpy(&a, &a_bits, sizeof a);
  std::memcpy(&b, &b_bits, sizeof b);
  Real r = a;
  switch (op) {
    case 0: r = a + b; break;
    case 1: r = a - b; break;
    case 2: r = a * b; break;
    case 3: r = a / b; break;
    default: break;
  }
  Bits out;
  std::memcpy(&out, &r, sizeof out);
  return out;
}

// Narrows to the stored width before looking, because a float sits in the low 32 bits of the
// model's value.
template <typename Real, typename Bits>
bool IsNan(uint64_t bits) {
  const Bits b = static_cast<Bits>(bits);
  Real r;
  std::memcpy(&r, &b, sizeof r);
  return std::isnan(r);
}

void Run::Accumulate() {
  const KeyArg key = SomeKey();
  const ValueArg operand = SomeValue();
  const int op = in_.ConsumeIntegralInRange<int>(-1, 4);
  const bool with_result = in_.ConsumeBool();
  // Marker contents. A failed call has to leave them alone, and they also show that nothing was
  // written when no result was asked for.
  TaggedValue result(0x12345678, 0xABCD);
  const bool done = table_.Accumulate(key.key(), operand.value(), op, with_result ? &result : nullptr);

  const int32_t vk = model_.value_kind();
  const std::optional<Key> k = key.As(model_.key_kind());
  const std::optional<Value> v = operand.As(vk);
  // Find hands out a const entry; the cast lets the new value be written back into the model
  // below. A missing key gives null, and then nothing may be done.
  reference::Entry* e = model_.initialised() && k && v ? const_cast<reference::Entry*>(model_.Find(*k)) : nullptr;
  // Kinds 2 to 6 can be accumulated. Bool and date columns refuse, though they store plain numbers
  // too.
  bool want_done = e && vk >= kind::kInt16 && vk <= kind::kDouble;
  if (want_done) {
    uint64_t bits = e->value.bits;
    switch (vk) {
      case kind::kInt16: bits = Wrapped<int16_t>(bits, v->bits, op, want_done); break;
      case kind::kInt32: bits = Wrapped<int32_t>(bits, v->bits, op, want_done); break;
      case kind::kInt64: bits = Wrapped<int64_t>(bits, v->bits, op, want_done); break;
      case kind::kFloat:
        bits = RealResult<float, uint32_t>(static_cast<uint32_t>(bits), static_cast<uint32_t>(v->bits), op);
        break;
      default: bits = RealResult<double, uint64_t>(bits, v->bits, op);
    }
    if (want_done) {
      // Which NaN an operation on NaNs gives is the processor's affair.
      bool found = false;
      const uint64_t stored = table_.Get(key.key(), found).bits();
      const bool both_nan = (vk == kind::kFloat && IsNan<float, uint32_t>(bits) && IsNan<float, uint32_t>(stored)) ||
                            (vk == kind::kDouble && IsNan<double, uint64_t>(bits) && IsNan<double, uint64_t>(stored));
      FUZZ_CHECK(found && (stored == bits || both_nan));
      // The model takes over the table's bits, not its own result. The two differ only when both
      // are NaN, and without this the next exact comparison of the entry would fail.
      e->value.bits = stored;
    }
  }
  FUZZ_CHECK(done == want_done);
  if (done && with_result) {
    FUZZ_CHECK(result.tag() == model_.value_tag() && result.bits() == e->value.bits);
  } else {
    FUZZ_CHECK(result.tag() == 0x12345678 && result.bits() == 0xABCD);
  }
}

void Run::SearchValues() {
  const ValueArg value = SomeValue();
  const std::optional<Value> v = value.As(model_.value_kind());
  const int32_t vk = model_.value_kind();
  auto matches = [&](const Value& stored) {
    switch (vk) {
      case kind::kText:
      // A stored empty run matches nothing. The argument v is read without a test here, which
      // holds because matches is called only once searchable has established it.
      case kind::kBytes: return !stored.run.empty() && stored.run == v->run;
      case kind::kFloat: {
        float a, b;
        const auto a_bits = static_cast<uint32_t>(stored.bits), b_bits = static_cast<uint32_t>(v->bits);
        std::memcpy(&a, &a_bits, 4);
        std::memcpy(&b, &b_bits, 4);
        // Compared as numbers, not bits: 0.0 finds -0.0, and a NaN does not even find itself.
        return a == b;
      }
      case kind::kDouble: {
        double a, b;
        std::memcpy(&a, &stored.bits, 8);
        std::memcpy(&b, &v->bits, 8);
        return a == b;
      }
      default: return stored.bits == v->bits;
    }
  };
  const bool searchable = model_.initialised() && vk != kind::kObject && v &&
                          !((vk == kind::kText || vk == kind::kBytes) && v->run.empty());
  std::vector<Key> want;
  if (searchable) {
    // Walking in bucket order makes want the exact sequence of keys that FindKeysByValue has to
    // return, not merely the same set.
    for (const reference::Entry* e : model_.BucketOrder()) {
      if (matches(e->value)) want.push_back(e->key);
    }
  }
  FUZZ_CHECK(table_.ContainsValue(value.value()) == !want.empty());
  // The list starts with one element to tell two outcomes apart: an uninitialised or object table
  // leaves it there, while other tables replace the contents, even with nothing when the value is
  // refused or absent.
  TableList list(1);
  const int32_t found = table_.FindKeysByValue(value.value(), list);
  FUZZ_CHECK(found == static_cast<int32_t>(want.size()));
  if (!model_.initialised() || vk == kind::kObject) {
    FUZZ_CHECK(list.size() == 1);  // left alone
  } else {
    FUZZ_CHECK(list.size() == want.size());
    for (size_t i = 0; i < want.size(); ++i) CheckKey(list[i], want[i]);
  }
  Drop(list);
}

void Run::SearchText() {
  // A text made of pieces of keys and filler, so that matches are common.
  std::string text;
  const std::vector<const reference::Entry*> present = model_.BucketOrder();
  const int pieces = in_.ConsumeIntegralInRange<int>(0, 4);
  for (int i = 0; i < pieces; ++i) {
    if (!present.empty() && in_.ConsumeBool()) {
      const std::string& run = present[in_.ConsumeIntegralInRange<size_t>(0, present.size() - 1)]->key.run;
      // A key's tail gives near matches as well as whole ones. The offset may equal the length,
      // which adds nothing.
      text += in_.ConsumeBool() ? run : run.substr(in_.ConsumeIntegralInRange<size_t>(0, run.size()));
    } else {
      text += SomeRun(8);
    }
  }
  std::optional<int32_t> start;
  // The range reaches two beyond the text on either side, so zero, negative and too large starts
  // are covered.
  if (in_.ConsumeBool()) start = in_.ConsumeIntegralInRange<int32_t>(-2, static_cast<int32_t>(text.size()) + 2);
  const bool want_key = in_.ConsumeBool();
  const bool want_length = in_.ConsumeBool();
  GbkText matched = "unchanged";
  uint32_t length = 0xDEAD;
  const int32_t position =
      start || want_length ? table_.FindKeyInTextFrom(text, want_key ? &matched : nullptr, start, want_length ? &length : nullptr)
                           : table_.FindKeyInText(text, want_key ? &matched : nullptr);
  const TableModel::TextMatch want = model_.FindKeyInText(text, start);
  FUZZ_CHECK(position == want.position);
  // A positive position is a match. Otherwise both outputs must keep their marker contents,
  // whether or not they were passed.
  if (want.position > 0) {
    if (want_key) FUZZ_CHECK(matched == want.key);
    if (want_length) FUZZ_CHECK(length == want.key.size());
  } else {
    FUZZ_CHECK(matched == "unchanged" && length == 0xDEAD);
  }
}

void Run::StepCursor() {
  // The model steps once whichever call follows, because Next, NextKey and NextValue share a
  // single cursor in the table. Mixing them must not skip or repeat an entry.
  const reference::Entry* want = model_.Step();
  bool more = false;
  switch (in_.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      more = table_.Next(cursor_key_, cursor_value_);
      if (more) CheckKey(cursor_key_, want->key);
      if (more) CheckValue(cursor_value_, want->value, true);
      break;
    case 1:
      more = table_.NextKey(cursor_key_);
      if (more) CheckKey(cursor_key_, want->key);
      break;
    default:
      more = table_.NextValue(cursor_value_);
      if (more) CheckValue(cursor_value_, want->value, true);
  }
  FUZZ_CHECK(more == (want != nullptr));
}

void Run::Helpers() {
  // The public hashing and scanning helpers, on a run at an odd offset.
  const std::string run = SomeRun(80);
  const size_t offset = in_.ConsumeIntegralInRange<size_t>(0, 15);
  // One zero byte follows the run, so TextLength and HashText stop inside the vector even when the
  // run has no zero of its own.
  std::vector<char> spaced(offset + run.size() + 1, 0);
  std::memcpy(spaced.data() + offset, run.data(), run.size());
  const char* at = spaced.data() + offset;
  const std::string text = run.substr(0, run.find('\0'));
  const auto hash = [&](const std::string& s) { return model_.crc() ? reference::Crc32c(s) : reference::Multiply31(s); };
  FUZZ_CHECK(TextLength(at) == text.size());
  uint32_t length = 0;
  // An empty text hashes to 0 without going through the hash function, and its length is still
  // written. HashBytes has the same rule, but takes the whole run with its zero bytes.
  FUZZ_CHECK(table_.HashText(at, &length) == (text.empty() ? 0 : hash(text)) && length == text.size());
  FUZZ_CHECK(table_.HashBytes(at, static_cast<uint32_t>(run.size())) == (run.empty() ? 0 : hash(run)));
  const std::string other = SomeRun(80);
  const size_t n = std::min(run.size(), other.size());
  // Comparing zero bytes counts as unequal, hence the test of n before memcmp.
  FUZZ_CHECK(table_hash::BytesEqual(run.data(), other.data(), static_cast<uint32_t>(n)) ==
             (n > 0 && std::memcmp(run.data(), other.data(), n) == 0));
  const auto integer = in_.ConsumeIntegral<int64_t>();
  FUZZ_CHECK(table_hash::HashLong(model_.crc(), integer) == hash(reference::LittleEndian(static_cast<uint64_t>(integer), 8)));
  const auto word = in_.ConsumeIntegral<uint32_t>();
  // Log2 answers 0 for a number that is no power of two: 64 gives 6 and 48 gives 0. The number 1
  // can be left out here, as its logarithm is 0 as well.
  const bool power = word >= 2 && (word & (word - 1)) == 0;
  FUZZ_CHECK(table_hash::Log2(word) == (power ? static_cast<uint32_t>(std::log2(static_cast<double>(word))) : 0));
}

// Draws one of twenty cases, with insertion the most frequent so that tables fill up. After each
// one the two counts are compared, which catches a wrong growth or removal at once; contents wait
// for CheckAll.
void Run::Operate() {
  switch (in_.ConsumeIntegralInRange<int>(0, 19)) {
    case 0:
    case 1:
    case 2: Set(false); break;
    case 3: Set(true); break;
    case 4: SetAt(); break;
    case 5:
    case 6: {
      const KeyArg key = SomeKey();
      const std::optional<Key> k = key.As(model_.key_kind());
      FUZZ_CHECK(table_.Remove(key.key()) == (k && model_.Remove(*k)));
      break;
    }
    case 7: {
      const KeyArg key = SomeKey();
      const std::optional<Key> k = key.As(model_.key_kind());
      const reference::Entry* e = k ? model_.Find(*k) : nullptr;
      // Starts as the opposite of the expected answer, so a Get that forgets to write it fails the
      // check.
      bool found = !e;
      TaggedValue got = table_.Get(key.key(), found);
      FUZZ_CHECK(found == (e != nullptr) && table_.Contains(key.key()) == found);
      if (e) {
        CheckValue(got, e->value, false);
      } else {
        // A miss yields the value tag of the table with zero bits, whereas a missed GetInto below
        // leaves its argument untouched.
        FUZZ_CHECK(got.tag() == model_.value_tag() && got.bits() == 0);
      }
      TaggedValue into(0x1234, 77);
      FUZZ_CHECK(table_.GetInto(key.key(), into) == found);
      if (e) {
        CheckValue(into, e->value, true);
      } else {
        FUZZ_CHECK(into.tag() == 0x1234 && into.bits() == 77);
      }
      Drop(into);
      TableObject object = nullptr;
      const bool object_found = table_.GetObject(key.key(), object);
      if (model_.value_kind() == kind::kObject) {
        // For an object table the caller receives an object even when the key is missing: a new
        // one with payload kCreated, with false as the result. It belongs to the caller either way
        // and is released here.
        FUZZ_CHECK(object_found == found && object != nullptr);
        FUZZ_CHECK(Objects::ValueOf(object) == (e && e->value.object ? *e->value.object : kCreated));
        objects_.Release(object);
      } else {
        FUZZ_CHECK(!object_found && object == nullptr);
      }
      if (model_.keep_order()) FUZZ_CHECK(table_.PositionOf(key.key()) == (e && k ? model_.PositionOf(*k) : 0));
      break;
    }
    case 8: {
      const std::string run = SomeRun(12);
      Key k;
      k.run = run;
      const bool run_kind = model_.key_kind() == kind::kText || model_.key_kind() == kind::kBytes;
      // The run is looked up whole, even in a text table, where a zero byte inside it is not
      // treated as the end. An empty run goes in as a null pointer and has to give false.
      FUZZ_CHECK(table_.ContainsBytes(run.empty() ? nullptr : run.data(), static_cast<uint32_t>(run.size())) ==
                 (run_kind && !run.empty() && model_.Find(k) != nullptr));
      break;
    }
    case 9: Accumulate(); break;
    case 10: SearchValues(); break;
    case 11: SearchText(); break;
    case 12:
    case 13: StepCursor(); break;
    case 14:
      table_.Rewind();
      model_.ClearCursor();
      break;
    case 15: {
      // Includes numbers that are no power of two, zero, and 2^31. No result is read here; the
      // bucket counts compared at the end of this function show whether the table accepted or
      // ignored the request as the model did.
      const uint32_t n = in_.PickValueInArray<uint32_t>({16, 32, 64, 128, 8, 48, 0, 1u << 31});
      table_.Resize(n);
      model_.Resize(n);
      break;
    }
    case 16: {
      const int32_t position = in_.ConsumeIntegralInRange<int32_t>(-1, model_.count() + 1);
      TaggedValue key(0x99, 1), value(0x98, 2);
      const bool with_key = in_.ConsumeBool(), with_value = in_.ConsumeBool();
      const bool got = table_.EntryAt(position, with_key ? &key : nullptr, with_value ? &value : nullptr);
      const bool want = model_.initialised() && model_.keep_order() && (with_key || with_value) && position >= 1 &&
                        position <= model_.count();
      FUZZ_CHECK(got == want);
      if (want) {
        const reference::Entry* e = model_.InsertionOrder()[static_cast<size_t>(position - 1)];
        if (with_key) CheckKey(key, e->key);
        if (with_value) CheckValue(value, e->value, true);
      }
      Drop(key);
      Drop(value);
      break;
    }
    case 17: Helpers(); break;
    case 18:
      // The model is released along with the table, and the operations that follow run on an
      // uninitialised table until Setup is drawn again. One draw in four keeps this from happening
      // too often.
      if (in_.ConsumeIntegralInRange<int>(0, 3) == 0) {
        table_.Release();
        model_.Release();
      }
      break;
    default:
      if (in_.ConsumeIntegralInRange<int>(0, 3) == 0) Setup();
  }
  FUZZ_CHECK(table_.Count() == model_.count());
  FUZZ_CHECK(table_.BucketCount() == model_.bucket_count());
}

// Compares the complete contents without changing them. It runs every eighth step, where
// with_bytes is false, and once from Finish, where the costlier binary form is added.
void Run::CheckAll(bool with_bytes) {
  FUZZ_CHECK(table_.Count() == model_.count());
  FUZZ_CHECK(table_.BucketCount() == model_.bucket_count());
  FUZZ_CHECK(table_.KeyType() == model_.key_kind() && table_.ValueType() == model_.value_kind());
  const std::vector<const reference::Entry*> listed = model_.ListOrder();
  TableList keys(1), values(1);
  const int32_t key_count = table_.Keys(keys), value_count = table_.Values(values);
  // Key kind 0 means there is no table to list: both calls return 0 and leave the one element that
  // each list started with.
  if (model_.key_kind() == 0) {
    FUZZ_CHECK(key_count == 0 && value_count == 0 && keys.size() == 1 && values.size() == 1);
  } else {
    FUZZ_CHECK(key_count == model_.count() && keys.size() == listed.size());
    FUZZ_CHECK(value_count == model_.count() && values.size() == listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
      CheckKey(keys[i], listed[i]->key);
      CheckValue(values[i], listed[i]->value, true);
    }
  }
  Drop(keys);
  Drop(values);

  // Iteration, on a shallow copy so that the table's own cursor stays where it is.
  {
    HashTable copy = table_.ShallowCopy();
    copy.Rewind();
    TaggedValue k, v;
    for (const reference::Entry* e : model_.BucketOrder()) {
      FUZZ_CHECK(copy.Next(k, v));
      CheckKey(k, e->key);
      CheckValue(v, e->value, true);
    }
    // After the last entry, a second call has to report the end again.
    FUZZ_CHECK(!copy.Next(k, v) && !copy.NextKey(k));
    Drop(k);
    Drop(v);
    // The copy is shallow, so it must let go of the entries before its scope ends; its destructor
    // would otherwise act on entries that table_ still uses.
    copy.Detach();
  }

  for (const reference::Entry* e : model_.BucketOrder()) {
    KeyArg arg;
    arg.integer = static_cast<int64_t>(e->key.integer);
    arg.run = e->key.run;
    // The raw form keeps zero bytes inside a run, so even a key holding one is found. Text forms
    // would cut it.
    arg.form = model_.key_kind() == kind::kInt32 ? KeyArg::kInt32
               : model_.key_kind() == kind::kInt64 ? KeyArg::kInt64
                                                   : KeyArg::kRaw;
    bool found = false;
    const TaggedValue got = table_.Get(arg.key(), found);
    FUZZ_CHECK(found);
    CheckValue(got, e->value, false);
  }
  // The text search over a text made of the keys themselves, each after a
  // byte that may or may not begin a double-byte character.
  if (model_.key_kind() == kind::kText) {
    static constexpr const char* kBefore[] = {"\x80", "\x81", "a", "\xB0\xA1", "\x7F", ""};
    std::string text;
    for (size_t i = 0; i < listed.size() && i < 6; ++i) text += kBefore[i % 6] + listed[i]->key.run;
    for (std::optional<int32_t> start : {std::optional<int32_t>(), std::optional<int32_t>(2)}) {
      GbkText matched;
      uint32_t length = 0;
      const int32_t position = table_.FindKeyInTextFrom(text, &matched, start, &length);
      const TableModel::TextMatch want = model_.FindKeyInText(text, start);
      FUZZ_CHECK(position == want.position);
      if (position > 0) FUZZ_CHECK(matched == want.key && length == want.key.size());
    }
  }
  if (model_.keep_order()) {
    const std::vector<const reference::Entry*> order = model_.InsertionOrder();
    for (size_t i = 0; i < order.size(); ++i) {
      TaggedValue key;
      FUZZ_CHECK(table_.EntryAt(static_cast<int32_t>(i + 1), &key));
      CheckKey(key, order[i]->key);
    }
  }
  if (!with_bytes) return;

  // The binary form, byte for byte, and a table loaded from it.
  const std::optional<ByteBuffer> bytes = table_.Serialize();
  const std::optional<ByteBuffer> want = model_.Serialize();
  // Both sides are optional: the table has to decline in the same cases as the model, and then
  // there is nothing to load.
  FUZZ_CHECK(bytes == want);
  if (!bytes) return;
  HashTable loaded;
  TableModel reloaded(model_.crc());
  FUZZ_CHECK(loaded.Load(*bytes) && reloaded.Load(*bytes));
  const std::optional<ByteBuffer> again = loaded.Serialize();
  FUZZ_CHECK(again == reloaded.Serialize());
  // Where the form promises it, the loaded table is the same table: when the
  // bucket count is within the bound of Load and no text holds a zero byte
  // (a text field ends at its first one).
  bool promised = model_.bucket_count() <= TableModel::LoadLimit(bytes->size());
  for (const reference::Entry* e : model_.BucketOrder()) {
    if (model_.key_kind() == kind::kText && e->key.run.find('\0') != std::string::npos) promised = false;
    if (model_.value_kind() == kind::kText && e->value.run.find('\0') != std::string::npos) promised = false;
  }
  if (promised && again != bytes) {
    // Only a table fuller than its threshold (a Resize down, or a Load that
    // met its bound) grows while it is loaded again.
    FUZZ_CHECK(reloaded.bucket_count() > model_.bucket_count());
  }
}

// Releases the cursor's last values, makes the full comparison while the contents still exist,
// then empties the table. The destructor calls Release once more, so a second Release has to be
// harmless.
void Run::Finish() {
  Drop(cursor_key_);
  Drop(cursor_value_);
  CheckAll(true);
  table_.Release();
}

}  // namespace

// Runs one input from start to end. The processor features are overridden before Run is built,
// since they decide which hash and scan forms are used and the model needs the same hash as the
// table.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  ProcessorFeatures features;
  features.sse2 = in.ConsumeIntegralInRange<int>(0, 3) != 0;
  features.sse42 = in.ConsumeBool();
  features.avx2 = in.ConsumeBool();
  OverrideProcessorFeaturesForTest(features);
  {
    // Asks which features are usable after the override instead of reading the drawn flag, so the
    // model follows the hash form in effect. The inner scope makes the destructor check the object
    // count before the function returns.
    Run run(in, UsableFeatures().sse42);
    run.Setup();
    run.CheckAll(false);
    // Operate draws its case from the input first, so each pass consumes at least one byte and the
    // loop ends.
    for (int step = 1; in.remaining_bytes() > 0; ++step) {
      run.Operate();
      if (step % 8 == 0) run.CheckAll(false);
    }
    run.Finish();
  }
  return 0;
}
