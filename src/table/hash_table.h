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
// Insertion results: 0 refused, 1 added, 2 replaced, 3 present and kept.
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

class HashTable {
 public:
  // Zero-filled and set up: not yet initialised; every query finds nothing.
  HashTable();
  HashTable& operator=(const HashTable&) = delete;

  // [0] destroy: Release().
  ~HashTable();
  // [1] copy: a new object with the same fields, sharing the storage. Exactly
  // one of the two may keep it: call Detach() on the other before it goes.
  HashTable ShallowCopy() const;
  // [2] Releases what the table held, then creates an empty table. Kinds out
  // of range become 3; capacity is clamped to a power of two from 16 to 2^30
  // (rounding down); a load factor outside (1e-7, 1 - 1e-7) becomes 0.75.
  // False when memory could not be had (the table is then released).
  bool Init(int32_t key_kind = table_kind::kInt32, int32_t value_kind = table_kind::kInt32,
            int32_t capacity = 16, float load_factor = 0.75f, uint32_t auto_shrink = 1,
            uint32_t no_pool = 0, uint32_t keep_order = 0);
  // [3] Destroys the private heap (after releasing kind 99 objects). Kinds,
  // load factor, threshold, shift, value tag and object handler remain.
  void Release();
  // [4] Rehashes into new_bucket_count buckets (a power of two from 16 to
  // 2^30; anything else is ignored), keeping each chain's relative order.
  void Resize(uint32_t new_bucket_count);
  // [5] The hash of the bytes before the first 0 byte; their count in *length.
  uint32_t HashText(const char* text, uint32_t* length = nullptr) const;
  // [6]
  uint32_t HashBytes(const void* data, uint32_t size) const;
  // [7] False when either run is missing or length is 0.
  static bool BytesEqual(const void* a, const void* b, uint32_t length);
  // [8] Bytes before the first 0 byte; 0 for a missing text.
  static uint32_t TextLength(const char* text);
  // [9] The hash of the 8 bytes of key, least significant first.
  static uint32_t HashLong(bool crc, int64_t key);
  // [10] The exponent of a power of two from 2 to 2^31, else 0.
  static uint32_t Log2(uint32_t n);
  // [11] ObjectHandler::Release on every stored object.
  void ReleaseObjectValues();
  // [12] Builds the pool in the private heap (nothing without a private heap).
  void CreatePool();
  // [13] A block of at least size bytes: from the pool, or the private heap
  // above 1024 bytes or without a pool; null when not initialised.
  void* PoolAlloc(uint32_t size);
  // [14] Gives back a block; size must be the size it was taken with.
  void PoolFree(void* block, uint32_t size);
  // [15]
  int Set(const TableKey& key, const TableValue& value, bool keep_existing = false);
  // [16] With a key length, a text or byte-buffer key is that many raw bytes
  // of the argument (0 is refused; more than the argument holds is refused);
  // likewise the value length for text and byte-buffer values.
  int SetWithLengths(const TableKey& key, std::optional<uint32_t> key_length, const TableValue& value,
                     std::optional<uint32_t> value_length, bool keep_existing = false);
  // [17] The same as Set.
  int Put(const TableKey& key, const TableValue& value, bool keep_existing = false);
  // [18] The value and its tag; not found: found = false, value 0 with the tag.
  // Kind 99 gives the stored reference itself, not a clone.
  TaggedValue Get(const TableKey& key, bool& found) const;
  // [19] Found: writes the value (kind 99: a clone, or a new object for none).
  bool GetInto(const TableKey& key, TaggedValue& value) const;
  // [20] The keys of all entries holding value, in bucket order.
  int32_t FindKeysByValue(const TableValue& value, TableList& list) const;
  // [21] Keep-order tables only: places the key at 1-based position (0 or
  // beyond the end appends; an existing key moves there).
  int SetAt(const TableKey& key, const TableValue& value, int32_t position, bool keep_existing = false);
  // [22] 1-based position in insertion order (keep-order tables), or 0.
  int32_t PositionOf(const TableKey& key) const;
  // [23] The entry at 1-based position (keep-order tables); either variable
  // may be null.
  bool EntryAt(int32_t position, TaggedValue* key, TaggedValue* value = nullptr) const;
  // [24] operation 0 add, 1 subtract, 2 multiply, 3 divide, in the stored kind
  // (value kinds 2 to 6). Integers wrap (the most negative value divided by
  // -1 gives itself); integer division by 0 is refused (false, value
  // unchanged). Other operation codes change nothing.
  bool Accumulate(const TableKey& key, const TableValue& operand, int32_t operation,
                  TaggedValue* result = nullptr);
  // [25]
  bool Contains(const TableKey& key) const;
  // [26] Text and byte-buffer key kinds only.
  bool ContainsBytes(const void* bytes, uint32_t length) const;
  // [27]
  bool ContainsValue(const TableValue& value) const;
  // [28]
  bool Remove(const TableKey& key);
  // [29]
  uint32_t BucketCount() const;
  // [30]
  int32_t Count() const;
  // [31]
  int32_t KeyType() const;
  // [32]
  int32_t ValueType() const;
  // [33] All keys: in insertion order with keep-order, else bucket order.
  int32_t Keys(TableList& list) const;
  // [34] All values, in the order of Keys.
  int32_t Values(TableList& list) const;
  // [35]
  void Rewind();
  // [36] Steps the cursor in bucket order; false at the end until Rewind.
  bool Next(TaggedValue& key, TaggedValue& value);
  // [37]
  bool NextKey(TaggedValue& key);
  // [38]
  bool NextValue(TaggedValue& value);
  // [39] Value kind 99: a clone of the stored object, or a new empty object
  // when the key is absent or holds none; the result is whether it was found.
#pragma push_macro("GetObject")
#undef GetObject
  bool GetObject(const TableKey& key, TableObject& object) const;
#pragma pop_macro("GetObject")
  // [40] The handler is not owned; it must outlive its use by the table.
  void SetObjectHandler(ObjectHandler* handler);
  // [41] The 1-based byte position of the leftmost key occurring in text
  // (the shortest key there), stepping in whole GBK characters; or -1.
  int32_t FindKeyInText(const GbkText& text, GbkText* matched_key = nullptr) const;
  // [42] As FindKeyInText, from the 1-based start position.
  int32_t FindKeyInTextFrom(const GbkText& text, GbkText* matched_key = nullptr,
                            std::optional<int32_t> start = std::nullopt,
                            uint32_t* matched_length = nullptr) const;
  // [43] The binary form, or none (not initialised, value kind 99, no memory).
  std::optional<ByteBuffer> Serialize() const;
  // [44] Replaces the table with the one in buffer. False, leaving the table
  // as it was, when the buffer is shorter than 44 bytes or than its total
  // length field. Otherwise the table is initialised from the header and the
  // entries are read without ever reading past the buffer: the first entry
  // that does not fit ends the load with false, keeping the entries before it.
  bool Load(const ByteBuffer& buffer);
  bool Load(const uint8_t* data, size_t size);
  // [45] Forgets the storage without releasing it (see ShallowCopy).
  void Detach();
  // [46] PoolAlloc through the public face.
  void* Allocate(uint32_t size);
  // [47] PoolFree through the public face.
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

  void SetUp();

  // Fields, in the table's own order.
  table_platform::HeapHandle private_heap_ = nullptr;
  uint8_t** buckets_ = nullptr;
  uint32_t bucket_count_ = 0;
  float load_factor_ = 0;
  int32_t count_ = 0;
  int32_t threshold_ = 0;
  uint32_t shift_ = 0;
  int32_t key_kind_ = 0;
  int32_t value_kind_ = 0;
  table_platform::AllocateFn allocate_entry_ = nullptr;
  table_platform::FreeFn release_entry_ = nullptr;
  table_platform::ProcessHeapFn query_process_heap_ = nullptr;
  uint32_t value_tag_ = 0;
  uint32_t cursor_bucket_ = 0;
  uint8_t* cursor_entry_ = nullptr;
  ObjectHandler* object_handler_ = nullptr;
  uint32_t value_width_ = 0;
  uint32_t auto_shrink_ = 0;
  uint32_t longest_text_key_ = 0;
  uint32_t has_crc32c_ = 0;
  table_platform::ReallocateFn reallocate_entry_ = nullptr;
  SmallBlockPool* pool_ = nullptr;
  table_platform::HeapHandle process_heap_ = nullptr;
  uint32_t no_pool_ = 0;
  uint32_t keep_order_ = 0;
};
