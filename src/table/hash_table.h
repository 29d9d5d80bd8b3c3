// HashTable: the typed key/value table.
//
// A table is created for one key kind and one value kind (table_values.h),
// keeps its entries in a power-of-two array of chained buckets (new entries at
// the tail of their chain), and keeps every byte it owns in a private heap of
// its own, so releasing a table is one heap destruction whatever it holds.
// Entries and value blocks of up to 1024 bytes come from a size-class pool
// (small_block_pool.h) unless the table was initialised with no-pool. With
// keep-order every entry records its 0-based position in insertion order.
//
// Entry layout (one block each): hash (32 bits; a 32-bit key is its own hash),
// next, the value slot (4 or 8 bytes: the bits, or a reference to a value
// block of 32-bit length + bytes, or an object reference), the key part (none
// for 32-bit keys; 8 bytes; or 32-bit length + bytes, plus a 0 byte for
// texts), then the 32-bit order index with keep-order.
//
// Hashes: CRC-32C (the processor's instruction, from 0, no final inversion)
// when the processor has SSE4.2, else h = h * 31 + byte. The choice is made once
// per process, so bucket order (and with it the order of Keys, Values,
// iteration and the binary form without keep-order) depends on the processor;
// which keys are found never does.
//
// Everything handed out is a new caller-owned value; what a written variable
// held before is released first. Nothing throws: results are the only signal.
// No locking: read-only operations may run concurrently on a table nobody
// modifies; iteration writes the cursor.
//
// The operations are declared in the class's fixed order of operations:
// destroy, copy, Init, Release, Resize, ... Serialize, Load, Detach, Allocate,
// Free. The steps they share (the pool, the release of stored objects) are
// private; the table's pure helpers (hashes, byte comparison, Log2) are in
// hash_functions.h and the text length scan is TextLength (base/).
//
// Binary form (little-endian): a 44-byte header (total length, key kind, value
// kind, bucket count, load factor bits, auto-shrink, no-pool, keep-order, two
// reserved words, entry count), then each entry's key field and value field:
// texts as n = length + 1, the bytes and a 0 byte; byte buffers as 1, length,
// bytes; numbers as their 4 or 8 bytes. Entries go in order-index order with
// keep-order, else in bucket order.
#pragma once

#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "table/table_platform.h"
#include "table/table_values.h"

class SmallBlockPool;

// What an insertion did; the values are the insertion family's result codes.
enum class SetResult : int32_t {
  kRefused = 0,   // not initialised, empty key, kind 99 without a handler, SetAt without keep-order
  kAdded = 1,     // a new entry
  kReplaced = 2,  // the key was present; its value was replaced
  kKept = 3,      // the key was present and keep-existing left it alone
};

class HashTable {
 public:
  // Zero-filled and set up: not yet initialised; every query finds nothing.
  HashTable();
  HashTable& operator=(const HashTable&) = delete;

  // Destroys the table: Release().
  ~HashTable();
  // A new object with the same fields, sharing the storage. Exactly one of
  // the two may keep it: call Detach() on the other before it goes.
  HashTable ShallowCopy() const;
  // Releases what the table held, then creates an empty table. Kinds out
  // of range become 3; capacity is clamped to a power of two from 16 to 2^30
  // (rounding down); a load factor outside (1e-7, 1 - 1e-7) becomes 0.75.
  // False when memory could not be had (the table is then released).
  bool Init(int32_t key_kind = table_kind::kInt32, int32_t value_kind = table_kind::kInt32,
            int32_t capacity = 16, float load_factor = 0.75f, uint32_t auto_shrink = 1,
            uint32_t no_pool = 0, uint32_t keep_order = 0);
  // Frees everything the table holds: the private heap (after releasing kind
  // 99 objects). Kinds, load factor, threshold, shift, value tag and object
  // handler remain.
  void Release();
  // Rehashes into new_bucket_count buckets (a power of two from 16 to
  // 2^30; anything else is ignored), keeping each chain's relative order.
  void Resize(uint32_t new_bucket_count);
  // This table's hash of the bytes before the first 0 byte; their count in
  // *length.
  uint32_t HashText(const char* text, uint32_t* length = nullptr) const;
  // This table's hash of a byte run (0 for a missing or empty one).
  uint32_t HashBytes(const void* data, uint32_t size) const;
  // Adds the key with the value, or replaces the value of a present key
  // (unless keep_existing).
  SetResult Set(const TableKey& key, const TableValue& value, bool keep_existing = false);
  // Set with explicit lengths: with a key length, a text or byte-buffer key is
  // that many raw bytes of the argument (0 is refused; more than the argument
  // holds is refused); likewise the value length for text and byte-buffer
  // values.
  SetResult SetWithLengths(const TableKey& key, std::optional<uint32_t> key_length, const TableValue& value,
                           std::optional<uint32_t> value_length, bool keep_existing = false);
  // The same as Set.
  SetResult Put(const TableKey& key, const TableValue& value, bool keep_existing = false);
  // The value and its tag; not found: found = false, value 0 with the tag.
  // Kind 99 gives the stored reference itself, not a clone.
  TaggedValue Get(const TableKey& key, bool& found) const;
  // Reads the value into a variable; found: writes it (kind 99: a clone, or a
  // new object for none).
  bool GetInto(const TableKey& key, TaggedValue& value) const;
  // The keys of all entries holding value, in bucket order.
  int32_t FindKeysByValue(const TableValue& value, TableList& list) const;
  // Keep-order tables only: places the key at 1-based position (0 or
  // beyond the end appends; an existing key moves there).
  SetResult SetAt(const TableKey& key, const TableValue& value, int32_t position, bool keep_existing = false);
  // 1-based position in insertion order (keep-order tables), or 0.
  int32_t PositionOf(const TableKey& key) const;
  // The entry at 1-based position (keep-order tables); either variable
  // may be null.
  bool EntryAt(int32_t position, TaggedValue* key, TaggedValue* value = nullptr) const;
  // Updates a numeric value in place: operation 0 add, 1 subtract, 2 multiply,
  // 3 divide, in the stored kind (value kinds 2 to 6). Integers wrap (the most
  // negative value divided by -1 gives itself); integer division by 0 is
  // refused (false, value unchanged). Other operation codes change nothing.
  bool Accumulate(const TableKey& key, const TableValue& operand, int32_t operation,
                  TaggedValue* result = nullptr);
  // Whether the key is present.
  bool Contains(const TableKey& key) const;
  // Whether a key is exactly these bytes (text and byte-buffer key kinds only).
  bool ContainsBytes(const void* bytes, uint32_t length) const;
  // Whether some entry holds the value.
  bool ContainsValue(const TableValue& value) const;
  // Removes the key's entry; false when it was absent.
  bool Remove(const TableKey& key);
  // The number of buckets (0 while not initialised).
  uint32_t BucketCount() const;
  // The number of entries.
  int32_t Count() const;
  // The key kind's type code.
  int32_t KeyType() const;
  // The value kind's type code.
  int32_t ValueType() const;
  // All keys: in insertion order with keep-order, else bucket order.
  int32_t Keys(TableList& list) const;
  // All values, in the order of Keys.
  int32_t Values(TableList& list) const;
  // Puts the iteration cursor back before the first entry.
  void Rewind();
  // Steps the cursor in bucket order; false at the end until Rewind.
  bool Next(TaggedValue& key, TaggedValue& value);
  // Next, writing only the key.
  bool NextKey(TaggedValue& key);
  // Next, writing only the value.
  bool NextValue(TaggedValue& value);
  // Value kind 99: a clone of the stored object, or a new empty object
  // when the key is absent or holds none; the result is whether it was found.
#pragma push_macro("GetObject")
#undef GetObject
  bool GetObject(const TableKey& key, TableObject& object) const;
#pragma pop_macro("GetObject")
  // The object handler of value kind 99; not owned, it must outlive its use
  // by the table.
  void SetObjectHandler(ObjectHandler* handler);
  // The 1-based byte position of the leftmost key occurring in text
  // (the shortest key there), stepping in whole GBK characters; or -1.
  int32_t FindKeyInText(const GbkText& text, GbkText* matched_key = nullptr) const;
  // As FindKeyInText, from the 1-based start position.
  int32_t FindKeyInTextFrom(const GbkText& text, GbkText* matched_key = nullptr,
                            std::optional<int32_t> start = std::nullopt,
                            uint32_t* matched_length = nullptr) const;
  // The binary form, or none (not initialised, value kind 99, no memory).
  std::optional<ByteBuffer> Serialize() const;
  // Replaces the table with the one in buffer. False, leaving the table
  // as it was, when the buffer is shorter than 44 bytes or than its total
  // length field. Otherwise the table is initialised from the header and the
  // entries are read without ever reading past the buffer: the first entry
  // that does not fit ends the load with false, keeping the entries before it.
  bool Load(const ByteBuffer& buffer);
  bool Load(const uint8_t* data, size_t size);
  // Forgets the storage without releasing it (see ShallowCopy).
  void Detach();
  // A block of at least size bytes from the table's pool, or from its private
  // heap above 1024 bytes or without a pool; null when not initialised.
  void* Allocate(uint32_t size);
  // Gives back a block of Allocate; size must be the size it was taken with.
  void Free(void* block, uint32_t size);

  // <windows.h> makes GetObject a macro for GetObjectA or GetObjectW; with
  // these, calls read the same whether it was included or not.
#pragma push_macro("GetObject")
#undef GetObject
  bool GetObjectA(const TableKey& key, TableObject& object) const { return GetObject(key, object); }
  bool GetObjectW(const TableKey& key, TableObject& object) const { return GetObject(key, object); }
#pragma pop_macro("GetObject")

 private:
  HashTable(const HashTable&) = default;

  // The operations' shared internals (hash_table_internal.h).
  friend struct TableCore;

  // Takes the process-wide entry points (InitHashSupport) and its hash form
  // from the usable processor features.
  void SetUp();
  // ObjectHandler::Release on every stored object.
  void ReleaseObjectValues();
  // Builds the pool in the private heap (nothing without a private heap).
  void CreatePool();
  // The blocks behind Allocate and Free.
  void* PoolAlloc(uint32_t size);
  void PoolFree(void* block, uint32_t size);

  // Fields, in the table's own order.
  table_platform::HeapHandle private_heap_ = nullptr;  // holds every byte of the table; null: not initialised
  uint8_t** buckets_ = nullptr;                         // bucket_count_ chain heads
  uint32_t bucket_count_ = 0;                           // a power of two, 16 to 2^30
  float load_factor_ = 0;
  int32_t count_ = 0;                                   // entries
  int32_t threshold_ = 0;                               // grow when count_ exceeds it
  uint32_t shift_ = 0;                                  // 32 - log2(bucket_count_)
  int32_t key_kind_ = 0;
  int32_t value_kind_ = 0;
  table_platform::AllocateFn allocate_entry_ = nullptr;  // the heap entry points, copied at set-up
  table_platform::FreeFn release_entry_ = nullptr;
  table_platform::ProcessHeapFn query_process_heap_ = nullptr;
  uint32_t value_tag_ = 0;                               // the tag of value_kind_
  uint32_t cursor_bucket_ = 0;                           // the iteration cursor: next bucket to scan
  uint8_t* cursor_entry_ = nullptr;                      // and current entry
  ObjectHandler* object_handler_ = nullptr;              // value kind 99's objects
  uint32_t value_width_ = 0;                             // 4 or 8 bytes of value slot
  uint32_t auto_shrink_ = 0;                             // Remove halves a sparse bucket array
  uint32_t longest_text_key_ = 0;                        // bounds FindKeyInText's candidates
  uint32_t has_crc32c_ = 0;                              // the hash form: CRC-32C, else multiply by 31
  table_platform::ReallocateFn reallocate_entry_ = nullptr;
  SmallBlockPool* pool_ = nullptr;                       // null with no-pool
  table_platform::HeapHandle process_heap_ = nullptr;    // where handed-out lists come from
  uint32_t no_pool_ = 0;
  uint32_t keep_order_ = 0;                              // entries record their insertion order
};
