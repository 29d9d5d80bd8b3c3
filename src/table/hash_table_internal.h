// Internals shared by the files of HashTable: entry layout, prepared keys and
// values, lookup. Not for use outside src/table.
//
// Entry: hash (4 bytes), next (a reference), value slot (value_width bytes),
// key part, then with keep-order the 4-byte order index. Fields are read and
// written with memcpy, since entries sit at any 4-byte boundary of a pool page.
#pragma once

#include <cstdint>
#include <cstring>

#include "table/hash_functions.h"
#include "table/hash_table.h"
#include "table/small_block_pool.h"

namespace table_entry {

constexpr uint32_t kHash = 0;
constexpr uint32_t kNext = 4;
constexpr uint32_t kValue = 4 + sizeof(void*);

// Longest key or value the table accepts, so that sizes never overflow.
constexpr uint32_t kLongestRun = 0x7FFFFF00u;

inline uint32_t Load32(const uint8_t* at) {
  uint32_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
inline void Store32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, sizeof v); }
inline uint64_t Load64(const uint8_t* at) {
  uint64_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
inline void Store64(uint8_t* at, uint64_t v) { std::memcpy(at, &v, sizeof v); }
inline uint8_t* LoadRef(const uint8_t* at) {
  uint8_t* p;
  std::memcpy(&p, at, sizeof p);
  return p;
}
inline void StoreRef(uint8_t* at, const void* p) { std::memcpy(at, &p, sizeof p); }

}  // namespace table_entry

// A key made ready for one table: its hash and the bytes or integer to match.
struct TableKeyBytes {
  bool usable = false;  // false: never found, refused by insertions
  uint32_t hash = 0;
  const uint8_t* data = nullptr;  // text and byte-buffer keys
  uint32_t length = 0;
  uint64_t integer = 0;  // integer keys
};

// A value made ready for one table: slot bits, or a run of bytes, or an object.
struct TableValueBytes {
  uint64_t bits = 0;
  const uint8_t* data = nullptr;  // text and byte-buffer values; null: empty
  uint32_t length = 0;
  TableObject object = nullptr;
};

// Where a key is, or where it would go.
struct TableLookup {
  uint32_t bucket = 0;
  uint8_t* link = nullptr;   // the reference to entry (or the chain's tail reference)
  uint8_t* entry = nullptr;  // null when absent
  uint8_t* previous = nullptr;
};

struct TableCore {
  using Table = HashTable;

  static uint32_t ValueWidthOf(int32_t kind);
  static int32_t NormalKeyKind(int32_t kind);
  static int32_t NormalValueKind(int32_t kind);

  static uint32_t HashRun(const Table& t, const void* data, size_t size) {
    return t.has_crc32c_ ? table_hash::Crc32c(data, size) : table_hash::Multiply31(data, size);
  }
  static uint32_t HashStep(const Table& t, uint32_t h, uint8_t byte) {
    return t.has_crc32c_ ? table_hash::Crc32cByte(h, byte) : table_hash::Multiply31Byte(h, byte);
  }
  static uint32_t BucketOf(const Table& t, uint32_t hash) { return hash & (t.bucket_count_ - 1); }

  // Entry layout.
  static uint8_t* KeyPart(const Table& t, const uint8_t* entry) {
    return const_cast<uint8_t*>(entry) + table_entry::kValue + t.value_width_;
  }
  static uint32_t KeyPartSize(const Table& t, const uint8_t* entry);
  static uint8_t* OrderField(const Table& t, const uint8_t* entry) {
    return KeyPart(t, entry) + KeyPartSize(t, entry);
  }
  static uint32_t OrderIndex(const Table& t, const uint8_t* entry) {
    return table_entry::Load32(OrderField(t, entry));
  }
  static void SetOrderIndex(const Table& t, uint8_t* entry, uint32_t index) {
    table_entry::Store32(OrderField(t, entry), index);
  }
  static uint32_t EntrySize(const Table& t, const uint8_t* entry) {
    return table_entry::kValue + t.value_width_ + KeyPartSize(t, entry) + (t.keep_order_ ? 4 : 0);
  }
  static uint8_t* Next(const uint8_t* entry) { return table_entry::LoadRef(entry + table_entry::kNext); }
  static uint8_t* Head(const Table& t, uint32_t bucket) { return t.buckets_[bucket]; }
  // The value block of a text or byte-buffer value, or null.
  static const uint8_t* ValueBlock(const uint8_t* entry) { return table_entry::LoadRef(entry + table_entry::kValue); }

  // Preparing arguments; false when the argument cannot be used with the table.
  static bool PrepareKey(const Table& t, const TableKey& key, const uint32_t* length, TableKeyBytes& out) {
    // The common case inline: a text of known size for a text table, hashed
    // and measured in one pass.
    if (t.key_kind_ == table_kind::kText && key.kind() == table_kind::kText && !length && key.data() &&
        key.size() <= table_entry::kLongestRun) {
      const char* text = static_cast<const char*>(key.data());
      const table_hash::TextHash h =
          t.has_crc32c_ ? table_hash::Crc32cText(text, key.size()) : table_hash::Multiply31Text(text, key.size());
      out.hash = h.hash;
      out.length = h.length;
      out.data = reinterpret_cast<const uint8_t*>(text);
      out.integer = 0;
      out.usable = out.length > 0;
      return out.usable;
    }
    return PrepareOtherKey(t, key, length, out);
  }
  static bool PrepareOtherKey(const Table& t, const TableKey& key, const uint32_t* length, TableKeyBytes& out);
  static bool PrepareValue(const Table& t, const TableValue& value, const uint32_t* length, TableValueBytes& out);
  static TableKeyBytes RunKey(const Table& t, const uint8_t* data, uint32_t length);

  static bool Find(const Table& t, const TableKeyBytes& key, TableLookup& where);
  static bool Matches(const Table& t, const uint8_t* entry, const TableKeyBytes& key) {
    if (table_entry::Load32(entry) != key.hash) return false;
    switch (t.key_kind_) {
      case table_kind::kInt32: return true;
      case table_kind::kInt64: return table_entry::Load64(KeyPart(t, entry)) == key.integer;
      default: {
        // Stored length first; the bytes only when hash and length agree.
        const uint8_t* part = KeyPart(t, entry);
        return table_entry::Load32(part) == key.length &&
               (key.length < 16 ? table_hash::BytesEqualShort(part + 4, key.data, key.length)
                                : table_hash::BytesEqualWidest(part + 4, key.data, key.length));
      }
    }
  }
  static uint8_t* FindEntry(const Table& t, const TableKeyBytes& key) {
    if (!t.buckets_ || !key.usable) return nullptr;
    for (uint8_t* e = t.buckets_[BucketOf(t, key.hash)]; e; e = Next(e)) {
      if (Matches(t, e, key)) return e;
    }
    return nullptr;
  }

  // Insertion (the common path of Set, SetAt and Load). growth_limit caps the
  // bucket count this insertion may grow to.
  static SetResult Insert(Table& t, const TableKeyBytes& key, const TableValueBytes& value, bool keep_existing,
                          const uint32_t* position, uint32_t growth_limit);

  // Blocks of the pool, or of the private heap with no-pool.
  static uint8_t* BlockAlloc(Table& t, uint32_t size);
  static void BlockFree(Table& t, void* block, uint32_t size);

  // Value slots.
  static bool MakeSlot(Table& t, const TableValueBytes& value, uint64_t& slot);
  static void ReleaseSlot(Table& t, uint8_t* entry);
  static void WriteSlot(const Table& t, uint8_t* entry, uint64_t slot);

  // Handing out keys and values.
  static uint32_t KeyTag(int32_t key_kind);
  static TaggedValue KeyOf(const Table& t, const uint8_t* entry);
  static TaggedValue ValueOf(const Table& t, const uint8_t* entry, bool clone_object);
  // Writes into a caller's variable, releasing an object it owned first.
  static void Assign(const Table& t, TaggedValue& variable, TaggedValue&& fresh);
  static void ReleaseList(const Table& t, TableList& list);

  static bool ValueMatches(const Table& t, const uint8_t* entry, const TableValueBytes& wanted);

  static uint32_t ClampBucketCount(int32_t capacity);
};
