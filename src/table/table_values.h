// What goes into a HashTable and what comes out of it.
//
// Kinds are the integer type codes a table is created with:
//
//   code  as key kind        as value kind            value tag
//   2     -                  16-bit integer           0x80000201
//   3     32-bit integer     32-bit integer           0x80000301
//   4     64-bit integer     64-bit integer           0x80000401
//   5     -                  32-bit float             0x80000501
//   6     -                  64-bit float             0x80000601
//   7     -                  boolean                  0x80000002
//   8     -                  date-time, 8 bytes       0x80000003
//   10    text (GbkText)     text (GbkText)           0x80000004
//   11    bytes (ByteBuffer) bytes (ByteBuffer)       0x80000005
//   99    -                  object (ObjectHandler)   0x80000301
//
// TableKey and TableValue are argument views: they refer to the caller's data,
// which the table only reads and copies, never keeps. Each carries the kind it
// was made from; a table takes an argument of a different kind when the
// conversion is plain:
//   - integers (2, 3, 4) and booleans go into any integer kind and into
//     boolean tables, wrapped to its width (a boolean slot keeps the 4 bytes
//     it is given; true is 1);
//   - integers and floats go into float kinds, converted as C++ converts them;
//   - texts and byte buffers are both runs of bytes: a text is the bytes before
//     its first 0 byte, a byte buffer all of its bytes; either goes into a text
//     or byte-buffer table;
//   - date-times take date-times or 64-bit floats; objects only objects.
// Any other pairing is refused like an unusable argument (an insertion returns
// 0, a search finds nothing).
//
// TaggedValue is what the table hands out: the value tag, the raw slot bits
// (the low 4 or all 8 bytes, little-endian) and, for texts and byte buffers, a
// caller-owned copy. Keys handed out are TaggedValues too, tagged with the
// value tag of the key's kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "base/bytes.h"

namespace table_kind {
constexpr int32_t kInt16 = 2;
constexpr int32_t kInt32 = 3;
constexpr int32_t kInt64 = 4;
constexpr int32_t kFloat = 5;
constexpr int32_t kDouble = 6;
constexpr int32_t kBool = 7;
constexpr int32_t kDateTime = 8;
constexpr int32_t kText = 10;
constexpr int32_t kBytes = 11;
constexpr int32_t kObject = 99;
}  // namespace table_kind

namespace value_tag {
constexpr uint32_t kInt16 = 0x80000201;
constexpr uint32_t kInt32 = 0x80000301;
constexpr uint32_t kInt64 = 0x80000401;
constexpr uint32_t kFloat = 0x80000501;
constexpr uint32_t kDouble = 0x80000601;
constexpr uint32_t kBool = 0x80000002;
constexpr uint32_t kDateTime = 0x80000003;
constexpr uint32_t kText = 0x80000004;
constexpr uint32_t kBytes = 0x80000005;
constexpr uint32_t kObject = 0x80000301;
}  // namespace value_tag

// The tag of a (normalised) value kind.
uint32_t ValueTagOfKind(int32_t kind);

// An object held by a value kind 99 table; only its ObjectHandler knows what it is.
using TableObject = void*;

// Implemented by the user of a value kind 99 table, set with
// HashTable::SetObjectHandler. The table stores clones, never the caller's own
// objects, and releases what it stores. Slots: destroy, copy, Create, Clone,
// Release.
class ObjectHandler {
 public:
  virtual ~ObjectHandler() = default;
  // A memberwise copy of the handler itself.
  virtual ObjectHandler* Copy() const = 0;
  // A new empty object.
  virtual TableObject Create() = 0;
  // A new copy of *object.
  virtual TableObject Clone(const TableObject& object) = 0;
  // Releases one object.
  virtual void Release(TableObject object) = 0;
};

// A key argument: an integer, or a run of bytes (text or byte buffer).
class TableKey {
 public:
  TableKey(int32_t value) : kind_(table_kind::kInt32), integer_(value) {}
  TableKey(int64_t value) : kind_(table_kind::kInt64), integer_(value) {}
  // A NUL-terminated text; null is the missing text (never found, refused).
  TableKey(const char* text) : kind_(table_kind::kText), data_(text), size_(kUnknownSize) {}
  TableKey(const GbkText& text) : kind_(table_kind::kText), data_(text.c_str()), size_(text.size()) {}
  TableKey(const ByteBuffer& bytes)
      : kind_(table_kind::kBytes), data_(bytes.empty() ? nullptr : bytes.data()), size_(bytes.size()) {}
  static TableKey Bytes(const void* data, size_t size) {
    TableKey key(ByteBuffer{});
    key.data_ = data;
    key.size_ = data ? size : 0;
    return key;
  }

  int32_t kind() const { return kind_; }
  int64_t integer() const { return integer_; }
  // Texts: the NUL-terminated bytes; byte buffers: the first byte (or null).
  const void* data() const { return data_; }
  // Bytes readable at data(): the std::string's or buffer's size; unknown
  // (kUnknownSize) for a bare C text, whose length is up to its 0 byte.
  size_t size() const { return size_; }

  static constexpr size_t kUnknownSize = std::numeric_limits<size_t>::max();

 private:
  int32_t kind_;
  int64_t integer_ = 0;
  const void* data_ = nullptr;
  size_t size_ = 0;
};

// A value argument of any value kind.
class TableValue {
 public:
  TableValue(int16_t value) : kind_(table_kind::kInt16), integer_(value) {}
  TableValue(int32_t value) : kind_(table_kind::kInt32), integer_(value) {}
  TableValue(int64_t value) : kind_(table_kind::kInt64), integer_(value) {}
  TableValue(float value) : kind_(table_kind::kFloat), real_(value) {}
  TableValue(double value) : kind_(table_kind::kDouble), real_(value) {}
  TableValue(bool value) : kind_(table_kind::kBool), integer_(value ? 1 : 0) {}
  TableValue(const char* text) : kind_(table_kind::kText), data_(text), size_(TableKey::kUnknownSize) {}
  TableValue(const GbkText& text) : kind_(table_kind::kText), data_(text.c_str()), size_(text.size()) {}
  TableValue(const ByteBuffer& bytes)
      : kind_(table_kind::kBytes), data_(bytes.empty() ? nullptr : bytes.data()), size_(bytes.size()) {}
  static TableValue Bytes(const void* data, size_t size) {
    TableValue value(ByteBuffer{});
    value.data_ = data;
    value.size_ = data ? size : 0;
    return value;
  }
  // A date-time as its 8 bytes (a day count in a 64-bit float, for instance).
  static TableValue DateTime(uint64_t bits) {
    TableValue value(int64_t{0});
    value.kind_ = table_kind::kDateTime;
    value.integer_ = static_cast<int64_t>(bits);
    return value;
  }
  static TableValue Object(TableObject object) {
    TableValue value(int64_t{0});
    value.kind_ = table_kind::kObject;
    value.object_ = object;
    return value;
  }

  int32_t kind() const { return kind_; }
  int64_t integer() const { return integer_; }
  double real() const { return real_; }
  const void* data() const { return data_; }
  size_t size() const { return size_; }
  TableObject object() const { return object_; }

 private:
  int32_t kind_;
  int64_t integer_ = 0;
  double real_ = 0;
  const void* data_ = nullptr;
  size_t size_ = 0;
  TableObject object_ = nullptr;
};

// A value (or key) handed out by the table, with its tag. Numbers live in the
// object itself; a text or byte-buffer payload is a separate allocation made
// only when there is one, so handing out a number costs no more than a copy
// of a few words.
class TaggedValue {
 public:
  TaggedValue() = default;
  TaggedValue(uint32_t tag, uint64_t bits) : tag_(tag), bits_(bits) {}
  // A copy shares an object reference but never its ownership.
  TaggedValue(const TaggedValue& other)
      : tag_(other.tag_), bits_(other.bits_), payload_(other.payload_ ? new Payload(*other.payload_) : nullptr) {}
  TaggedValue& operator=(const TaggedValue& other) {
    if (this != &other) *this = TaggedValue(other);
    return *this;
  }
  TaggedValue(TaggedValue&& other) noexcept = default;
  TaggedValue& operator=(TaggedValue&& other) noexcept = default;

  uint32_t tag() const { return tag_; }
  // The raw slot bits: 4-byte kinds in the low half, the upper half 0.
  uint64_t bits() const { return bits_; }

  int16_t AsInt16() const { return static_cast<int16_t>(bits_ & 0xFFFF); }
  int32_t AsInt32() const { return static_cast<int32_t>(bits_ & 0xFFFFFFFFu); }
  int64_t AsInt64() const { return static_cast<int64_t>(bits_); }
  bool AsBool() const { return AsInt32() != 0; }
  float AsFloat() const {
    const uint32_t low = static_cast<uint32_t>(bits_);
    float f;
    std::memcpy(&f, &low, sizeof f);
    return f;
  }
  double AsDouble() const {
    double d;
    std::memcpy(&d, &bits_, sizeof d);
    return d;
  }
  // Text values and keys (tag 0x80000004); empty for an empty value.
  const GbkText& text() const { return payload_ ? payload_->text : Empty().text; }
  // Byte-buffer values and keys (tag 0x80000005); empty for an empty value.
  const ByteBuffer& bytes() const { return payload_ ? payload_->bytes : Empty().bytes; }
  // Value kind 99: the object reference (none is null).
  TableObject object() const { return reinterpret_cast<TableObject>(static_cast<uintptr_t>(bits_)); }
  // True when the object is a clone the caller owns (and must release through
  // the handler); HashTable::Get hands out the stored reference itself.
  bool owns_object() const { return owns_object_; }

  // Used by the table to fill a result.
  void SetText(GbkText text) {
    if (!payload_) payload_.reset(new Payload);
    payload_->text = std::move(text);
  }
  void SetBytes(ByteBuffer bytes) {
    if (!payload_) payload_.reset(new Payload);
    payload_->bytes = std::move(bytes);
  }
  void SetOwnedObject(TableObject object) {
    bits_ = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
    owns_object_ = object != nullptr;
  }

 private:
  struct Payload {
    GbkText text;
    ByteBuffer bytes;
  };
  static const Payload& Empty() {
    static const Payload empty;
    return empty;
  }

  uint32_t tag_ = value_tag::kInt32;
  bool owns_object_ = false;
  uint64_t bits_ = 0;
  std::unique_ptr<Payload> payload_;
};

// The list variables of Keys, Values and FindKeysByValue.
using TableList = std::vector<TaggedValue>;
