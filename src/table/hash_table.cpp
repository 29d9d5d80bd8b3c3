// HashTable: set-up, initialisation and release, hashing, lookup, insertion,
// removal and growth. Searches and lists are in hash_table_search.cpp, the
// binary form in hash_table_binary.cpp.
#include "table/hash_table.h"

#include <immintrin.h>

#include <limits>
#include <type_traits>

#include "base/processor_features.h"
#include "base/text_length.h"
#include "table/hash_functions.h"
#include "table/hash_support.h"
#include "table/hash_table_internal.h"

using table_entry::Load32;
using table_entry::Load64;
using table_entry::LoadRef;
using table_entry::Store32;
using table_entry::Store64;
using table_entry::StoreRef;

namespace {

// Both bounds are powers of two, as the bucket masks need. Resize refuses any count outside them.
constexpr uint32_t kSmallestBucketCount = 16;
constexpr uint32_t kLargestBucketCount = 1u << 30;

bool IsIntegerForm(int32_t kind) {
  return kind == table_kind::kInt16 || kind == table_kind::kInt32 || kind == table_kind::kInt64 ||
         kind == table_kind::kBool;
}
// Text and byte buffers count as one form, so a table with text keys also takes a byte-buffer key,
// and the reverse.
bool IsRunForm(int32_t kind) { return kind == table_kind::kText || kind == table_kind::kBytes; }
bool IsPowerOfTwo(uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// The bytes of a text or byte-buffer argument; with a length, exactly that
// many raw bytes, refused when the argument holds fewer.
bool RunOf(int32_t form, const void* data, size_t size, const uint32_t* length, const uint8_t*& out,
           uint32_t& out_length) {
  const char* text = static_cast<const char*>(data);
  size_t available;
  // With an explicit length, the unknown-size marker means the argument carries no count, so its
  // text is measured first. For example, "abc" with length 5 is refused, while a 10-byte buffer
  // with length 4 yields its first 4 bytes, zeros included.
  if (length) {
    available = size == TableKey::kUnknownSize ? (text ? TextLength(text) : 0) : size;
    if (*length > available) return false;
    available = *length;
  } else if (form == table_kind::kText) {
    // Without a length, text ends at its first 0 byte even if the argument carries a size.
    available = text ? TextLength(text) : 0;
  } else {
    available = size;
  }
  // The cap is tested on the size_t value, before the narrowing to 32 bits could hide an oversized
  // run.
  if (available > table_entry::kLongestRun) return false;
  // An empty run succeeds with a null pointer. Keys and values then differ: RunKey marks such a
  // key unusable, while MakeSlot stores such a value as a null reference.
  out = available ? static_cast<const uint8_t*>(data) : nullptr;
  out_length = static_cast<uint32_t>(available);
  return true;
}

}  // namespace

uint32_t ValueTagOfKind(int32_t kind) {
  switch (kind) {
    case table_kind::kInt16: return value_tag::kInt16;
    case table_kind::kInt64: return value_tag::kInt64;
    case table_kind::kFloat: return value_tag::kFloat;
    case table_kind::kDouble: return value_tag::kDouble;
    case table_kind::kBool: return value_tag::kBool;
    case table_kind::kDateTime: return value_tag::kDateTime;
    case table_kind::kText: return value_tag::kText;
    case table_kind::kBytes: return value_tag::kBytes;
    case table_kind::kObject: return value_tag::kObject;
    default: return value_tag::kInt32;
  }
}

// ---- TableCore ---------------------------------------------------------------

uint32_t TableCore::ValueWidthOf(int32_t kind) {
  // The result is the slot's width and not the value's: a 16-bit integer or a bool still fills 4
  // bytes. Insert, WriteSlot and the readers of the slot all depend on this one number.
  switch (kind) {
    case table_kind::kInt64:
    case table_kind::kDouble:
    case table_kind::kDateTime: return 8;
    // References: 4 bytes in the 32-bit program.
    case table_kind::kText:
    case table_kind::kBytes:
    case table_kind::kObject: return sizeof(void*) > 4 ? 8 : 4;
    default: return 4;
  }
}

int32_t TableCore::NormalKeyKind(int32_t kind) {
  // An unsupported key kind becomes kInt32 instead of failing, so Init still succeeds but the
  // table then takes integer keys.
  return kind == table_kind::kInt32 || kind == table_kind::kInt64 || IsRunForm(kind) ? kind : table_kind::kInt32;
}

int32_t TableCore::NormalValueKind(int32_t kind) {
  switch (kind) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 99: return kind;
    default: return table_kind::kInt32;
  }
}

// Must agree with the key_part that Insert computes, because the size handed back on removal is
// rebuilt from the stored entry. A text key "abc" takes 4 + 3 + 1 = 8 bytes: length, bytes,
// closing 0. An int32 key takes none, since the entry's hash word already holds it.
uint32_t TableCore::KeyPartSize(const Table& t, const uint8_t* entry) {
  switch (t.key_kind_) {
    case table_kind::kText: return 4 + Load32(KeyPart(t, entry)) + 1;
    case table_kind::kBytes: return 4 + Load32(KeyPart(t, entry));
    case table_kind::kInt64: return 8;
    default: return 0;
  }
}

TableKeyBytes TableCore::RunKey(const Table& t, const uint8_t* data, uint32_t length) {
  TableKeyBytes key;
  key.data = data;
  key.length = length;
  // An empty key is never usable: Find reports it missing and Insert refuses it, so its hash of 0
  // takes part in no lookup.
  key.usable = data && length > 0;
  key.hash = key.usable ? HashRun(t, data, length) : 0;
  return key;
}

bool TableCore::PrepareOtherKey(const Table& t, const TableKey& key, const uint32_t* length, TableKeyBytes& out) {
  out = TableKeyBytes();
  switch (t.key_kind_) {
    case table_kind::kInt32:
      if (!IsIntegerForm(key.kind())) return false;
      // The key is cut to its low 32 bits, and those bits serve as the hash too. A 64-bit argument
      // of 4294967301 (2^32 + 5) therefore names the same entry as 5.
      out.integer = static_cast<uint32_t>(key.integer());
      out.hash = static_cast<uint32_t>(key.integer());
      out.usable = true;
      return true;
    case table_kind::kInt64:
      if (!IsIntegerForm(key.kind())) return false;
      out.integer = static_cast<uint64_t>(key.integer());
      // The hash form comes from the table's own flag, not the process state: stored hashes must
      // stay comparable with new ones for as long as the table has entries.
      out.hash = table_hash::HashLong(t.has_crc32c_ != 0, key.integer());
      out.usable = true;
      return true;
    case table_kind::kText:
    case table_kind::kBytes: {
      if (!IsRunForm(key.kind())) return false;
      const uint8_t* data;
      uint32_t n;
      if (!RunOf(key.kind(), key.data(), key.size(), length, data, n)) return false;
      out = RunKey(t, data, n);
      // An empty run is refused here as a key, although RunOf accepted it.
      return out.usable;
    }
    default: return false;
  }
}

// Converts the argument to the table's value kind and reports false where no conversion exists,
// such as a real number for an integer table. Nothing is allocated: for text and bytes, out still
// points into the caller's memory until MakeSlot copies it.
bool TableCore::PrepareValue(const Table& t, const TableValue& value, const uint32_t* length,
                             TableValueBytes& out) {
  out = TableValueBytes();
  const int32_t form = value.kind();
  const bool integer = IsIntegerForm(form);
  const bool real = form == table_kind::kFloat || form == table_kind::kDouble;
  switch (t.value_kind_) {
    case table_kind::kInt16:
      if (!integer) return false;
      // Only the low 16 bits are kept, so -1 becomes 0xFFFF and the upper half of the 4-byte slot
      // is written as 0.
      out.bits = static_cast<uint64_t>(value.integer()) & 0xFFFFu;
      return true;
    case table_kind::kInt32:
      if (!integer) return false;
      out.bits = static_cast<uint64_t>(value.integer()) & 0xFFFFFFFFu;
      return true;
    case table_kind::kInt64:
      if (!integer) return false;
      out.bits = static_cast<uint64_t>(value.integer());
      return true;
    case table_kind::kBool:  // the 4 bytes as given: true is 1, any other word stays itself
      if (!integer) return false;
      out.bits = static_cast<uint64_t>(value.integer()) & 0xFFFFFFFFu;
      return true;
    case table_kind::kFloat: {
      if (!integer && !real) return false;
      // Narrowing to float can lose precision: the integer 16777217 is stored as 16777216.
      const float f = integer ? static_cast<float>(value.integer()) : static_cast<float>(value.real());
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      out.bits = bits;
      return true;
    }
    case table_kind::kDouble: {
      if (!integer && !real) return false;
      const double d = integer ? static_cast<double>(value.integer()) : value.real();
      std::memcpy(&out.bits, &d, sizeof d);
      return true;
    }
    case table_kind::kDateTime:
      if (form == table_kind::kDateTime) {
        out.bits = static_cast<uint64_t>(value.integer());
        return true;
      }
      // A double's bit pattern goes into the slot unchanged. Integers are refused, so a plain
      // number cannot be taken for a date.
      if (form == table_kind::kDouble) {
        const double d = value.real();
        std::memcpy(&out.bits, &d, sizeof d);
        return true;
      }
      return false;
    case table_kind::kText:
    case table_kind::kBytes:
      if (!IsRunForm(form)) return false;
      return RunOf(form, value.data(), value.size(), length, out.data, out.length);
    case table_kind::kObject:
      if (form != table_kind::kObject) return false;
      out.object = value.object();
      return true;
    default: return false;
  }
}

// Walks one chain and records where it stopped. On a hit, link is the pointer that leads to the
// entry, so Remove can unlink it with a single store. On a miss, link is the empty pointer at the
// chain's end, where Insert attaches the new entry. The result holds only until the chain changes
// or Resize runs.
bool TableCore::Find(const Table& t, const TableKeyBytes& key, TableLookup& where) {
  where = TableLookup();
  if (!t.buckets_ || !key.usable) return false;
  where.bucket = BucketOf(t, key.hash);
  // The bucket slot is treated as a link like any entry's next field, so the head of a chain needs
  // no case of its own.
  uint8_t* link = reinterpret_cast<uint8_t*>(&t.buckets_[where.bucket]);
  uint8_t* previous = nullptr;
  for (uint8_t* e = LoadRef(link); e; previous = e, link = e + table_entry::kNext, e = LoadRef(link)) {
    if (Matches(t, e, key)) {
      where.link = link;
      where.entry = e;
      where.previous = previous;
      return true;
    }
  }
  where.link = link;
  where.previous = previous;
  return false;
}

// Takes an entry or a value block from the pool if there is one, else straight from the private
// heap. Null means no memory or no initialised table, and callers must check for it.
uint8_t* TableCore::BlockAlloc(Table& t, uint32_t size) {
  if (!t.private_heap_) return nullptr;
  if (t.pool_) return static_cast<uint8_t*>(t.pool_->Allocate({t.private_heap_, t.allocate_entry_, t.release_entry_}, size));
  return static_cast<uint8_t*>(t.allocate_entry_(t.private_heap_, 0, size));
}

// The block must go back by the route BlockAlloc took, and with the same size. The pool receives
// that size; the plain heap call does not use it.
void TableCore::BlockFree(Table& t, void* block, uint32_t size) {
  if (!block || !t.private_heap_) return;
  if (t.pool_) {
    t.pool_->Free({t.private_heap_, t.allocate_entry_, t.release_entry_}, block, size);
  } else {
    t.release_entry_(t.private_heap_, 0, block);
  }
}

// Builds the word that WriteSlot stores, doing everything that can fail before the entry is
// touched. Scalars pass through as bits. Text and bytes get their own block of length plus data,
// so "abc" takes 7 bytes, and an empty run becomes 0 without an allocation. After success the slot
// owns its block or object.
bool TableCore::MakeSlot(Table& t, const TableValueBytes& value, uint64_t& slot) {
  slot = value.bits;
  switch (t.value_kind_) {
    case table_kind::kText:
    case table_kind::kBytes: {
      slot = 0;
      if (!value.data || value.length == 0) return true;
      uint8_t* block = BlockAlloc(t, value.length + 4);
      if (!block) return false;
      Store32(block, value.length);
      std::memcpy(block + 4, value.data, value.length);
      slot = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block));
      return true;
    }
    case table_kind::kObject:
      slot = 0;
      if (value.object) {
        // The handler is called without a test because Insert has already refused object tables
        // that have none.
        slot = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(t.object_handler_->Clone(value.object)));
      }
      return true;
    default: return true;
  }
}

void TableCore::WriteSlot(const Table& t, uint8_t* entry, uint64_t slot) {
  if (t.value_width_ == 8) {
    Store64(entry + table_entry::kValue, slot);
  } else {
    Store32(entry + table_entry::kValue, static_cast<uint32_t>(slot));
  }
}

// Frees what the slot refers to and then clears it, so the entry never keeps a reference to freed
// memory. The block's size is rebuilt as its stored length plus 4, matching MakeSlot.
void TableCore::ReleaseSlot(Table& t, uint8_t* entry) {
  if (t.value_kind_ == table_kind::kText || t.value_kind_ == table_kind::kBytes) {
    uint8_t* block = LoadRef(entry + table_entry::kValue);
    if (block) BlockFree(t, block, Load32(block) + 4);
  } else if (t.value_kind_ == table_kind::kObject) {
    TableObject object = reinterpret_cast<TableObject>(LoadRef(entry + table_entry::kValue));
    if (object && t.object_handler_) t.object_handler_->Release(object);
  }
  // At the slot's own width: a pointer store would run past a 4-byte slot
  // where pointers are 8 bytes.
  WriteSlot(t, entry, 0);
}

// Adds an entry or replaces the value of an existing one. A position may be passed only for a
// table that keeps order, since without keep_order_ the entries have no order field to read or
// write; SetAt checks this and the other callers here pass null.
SetResult TableCore::Insert(Table& t, const TableKeyBytes& key, const TableValueBytes& value, bool keep_existing,
                            const uint32_t* position, uint32_t growth_limit) {
  if (!t.buckets_ || !key.usable) return SetResult::kRefused;
  if (t.value_kind_ == table_kind::kObject && !t.object_handler_) return SetResult::kRefused;
  TableLookup where;
  if (Find(t, key, where)) {
    if (keep_existing) return SetResult::kKept;
    uint64_t slot;
    // The new value is built before the old one is released. A failed allocation then leaves the
    // old value in place, and the source bytes may even be the old value's own block.
    if (!MakeSlot(t, value, slot)) return SetResult::kRefused;
    ReleaseSlot(t, where.entry);
    WriteSlot(t, where.entry, slot);
    if (position) {
      // Move the entry to position p (clamped to the last), shifting the
      // entries in between by one.
      const uint32_t count = static_cast<uint32_t>(t.count_);
      // The entry exists, so count is at least 1 and count - 1 cannot wrap.
      uint32_t p = *position >= count ? count - 1 : *position;
      const uint32_t c = OrderIndex(t, where.entry);
      if (p != c) {
        for (uint32_t b = 0; b < t.bucket_count_; ++b) {
          for (uint8_t* e = Head(t, b); e; e = Next(e)) {
            if (e == where.entry) continue;
            const uint32_t k = OrderIndex(t, e);
            // Moving from 4 to 1 turns orders 1, 2, 3 into 2, 3, 4. Moving from 1 to 3 turns 2, 3
            // into 1, 2. Orders stay a gapless run from 0 to count - 1.
            if (p < c && k >= p && k < c) SetOrderIndex(t, e, k + 1);
            if (p > c && k > c && k <= p) SetOrderIndex(t, e, k - 1);
          }
        }
        SetOrderIndex(t, where.entry, p);
      }
    }
    return SetResult::kReplaced;
  }

  uint32_t key_part = 0;
  switch (t.key_kind_) {
    case table_kind::kText: key_part = 4 + key.length + 1; break;
    case table_kind::kBytes: key_part = 4 + key.length; break;
    case table_kind::kInt64: key_part = 8; break;
    default: break;
  }
  // The parts lie in this order: fixed fields, value slot, key part and, if order is kept, a
  // 4-byte order index. EntrySize has to reach the same total when the entry is freed.
  const uint32_t size = table_entry::kValue + t.value_width_ + key_part + (t.keep_order_ ? 4 : 0);
  uint8_t* entry = BlockAlloc(t, size);
  if (!entry) return SetResult::kRefused;
  uint64_t slot;
  if (!MakeSlot(t, value, slot)) {
    // The entry is not linked yet, so giving back its block restores the table fully.
    BlockFree(t, entry, size);
    return SetResult::kRefused;
  }
  Store32(entry + table_entry::kHash, key.hash);
  StoreRef(entry + table_entry::kNext, nullptr);
  WriteSlot(t, entry, slot);
  uint8_t* part = KeyPart(t, entry);
  switch (t.key_kind_) {
    case table_kind::kText:
      // This only rises here, and Remove does not lower it. It is an upper bound on the text keys
      // present, not their exact maximum.
      if (key.length > t.longest_text_key_) t.longest_text_key_ = key.length;
      Store32(part, key.length);
      std::memcpy(part + 4, key.data, key.length);
      part[4 + key.length] = 0;
      break;
    case table_kind::kBytes:
      Store32(part, key.length);
      std::memcpy(part + 4, key.data, key.length);
      break;
    case table_kind::kInt64: Store64(part, key.integer); break;
    default: break;
  }
  if (t.keep_order_) {
    // A new entry goes last, at index count_, unless an earlier position is asked for. Inserting
    // at index 1 among 0, 1, 2 first turns 1, 2 into 2, 3. The new entry is still unlinked, so
    // this walk cannot shift it.
    uint32_t index = static_cast<uint32_t>(t.count_);
    if (position && *position < index) {
      for (uint32_t b = 0; b < t.bucket_count_; ++b) {
        for (uint8_t* e = Head(t, b); e; e = Next(e)) {
          const uint32_t k = OrderIndex(t, e);
          if (k >= *position) SetOrderIndex(t, e, k + 1);
        }
      }
      index = *position;
    }
    SetOrderIndex(t, entry, index);
  }
  // The link found by Find is still good, since nothing since then has changed a chain or moved
  // the buckets. Appending at the tail keeps a chain in insertion order.
  StoreRef(where.link, entry);
  ++t.count_;
  // Growth comes last because Resize makes the link stale. With 16 buckets and a load factor of
  // 0.75 the threshold is 12, so the 13th entry doubles the table. If Resize gets no memory, the
  // entry stays added and the chains just grow longer.
  if (t.count_ > t.threshold_ && t.bucket_count_ < growth_limit) t.Resize(t.bucket_count_ * 2);
  return SetResult::kAdded;
}

uint32_t TableCore::KeyTag(int32_t key_kind) { return ValueTagOfKind(key_kind); }

TaggedValue TableCore::KeyOf(const Table& t, const uint8_t* entry) {
  const uint8_t* part = KeyPart(t, entry);
  switch (t.key_kind_) {
    case table_kind::kText: {
      TaggedValue key(value_tag::kText, 0);
      key.SetText(GbkText(reinterpret_cast<const char*>(part + 4), Load32(part)));
      return key;
    }
    case table_kind::kBytes: {
      TaggedValue key(value_tag::kBytes, 0);
      key.SetBytes(ByteBuffer(part + 4, part + 4 + Load32(part)));
      return key;
    }
    case table_kind::kInt64: return TaggedValue(value_tag::kInt64, Load64(part));
    // An int32 key has no key part; the hash word is the key.
    default: return TaggedValue(value_tag::kInt32, Load32(entry + table_entry::kHash));
  }
}

// Reads a slot as a tagged value. With clone_object false, an object is the table's own reference,
// which the table may release later. With true, the result owns a separate object and has to be
// given up through Assign or ReleaseList.
TaggedValue TableCore::ValueOf(const Table& t, const uint8_t* entry, bool clone_object) {
  const uint8_t* slot = entry + table_entry::kValue;
  switch (t.value_kind_) {
    case table_kind::kText: {
      TaggedValue value(t.value_tag_, 0);
      if (const uint8_t* block = LoadRef(slot)) {
        value.SetText(GbkText(reinterpret_cast<const char*>(block + 4), Load32(block)));
      }
      return value;
    }
    case table_kind::kBytes: {
      TaggedValue value(t.value_tag_, 0);
      if (const uint8_t* block = LoadRef(slot)) value.SetBytes(ByteBuffer(block + 4, block + 4 + Load32(block)));
      return value;
    }
    case table_kind::kObject: {
      TableObject stored = reinterpret_cast<TableObject>(LoadRef(slot));
      TaggedValue value(t.value_tag_, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(stored)));
      if (clone_object) {
        // An empty slot yields a newly created object, so the caller gets one in either case.
        // Without a handler the result is null.
        value.SetOwnedObject(!t.object_handler_ ? nullptr
                             : stored          ? t.object_handler_->Clone(stored)
                                               : t.object_handler_->Create());
      }
      return value;
    }
    default: return TaggedValue(t.value_tag_, t.value_width_ == 8 ? Load64(slot) : Load32(slot));
  }
}

void TableCore::Assign(const Table& t, TaggedValue& variable, TaggedValue&& fresh) {
  // An object the variable owns is released first, because overwriting the variable would lose the
  // only reference to it. Borrowed objects are left alone.
  if (variable.owns_object() && t.object_handler_) t.object_handler_->Release(variable.object());
  variable = std::move(fresh);
}

void TableCore::ReleaseList(const Table& t, TableList& list) {
  if (t.object_handler_) {
    for (const TaggedValue& element : list) {
      // Only owned elements are released; the others still belong to the table.
      if (element.owns_object()) t.object_handler_->Release(element.object());
    }
  }
  list.clear();
}

uint32_t TableCore::ClampBucketCount(int32_t capacity) {
  if (capacity < static_cast<int32_t>(kSmallestBucketCount)) return kSmallestBucketCount;
  // Rounds down to a power of two: for 100, clz is 25, so the result is 1 << 6 = 64. The test
  // above keeps zero out of clz, for which it is undefined.
  uint32_t n = 1u << (31 - __builtin_clz(static_cast<uint32_t>(capacity)));
  return n > kLargestBucketCount ? kLargestBucketCount : n;
}

// ---- set-up, Init, Release ----------------------------------------------------

HashTable::HashTable() { SetUp(); }

void HashTable::SetUp() {
  const HashSupport& support = InitHashSupport();
  allocate_entry_ = support.entry_points.allocate;
  release_entry_ = support.entry_points.release;
  query_process_heap_ = support.entry_points.process_heap;
  reallocate_entry_ = support.entry_points.reallocate;
  has_crc32c_ = UsableFeatures().sse42 ? 1 : 0;
  value_tag_ = value_tag::kInt32;
}

HashTable::~HashTable() { Release(); }

HashTable HashTable::ShallowCopy() const { return *this; }

// Discards any earlier content first, so a failed Init leaves an empty table, not the old one. The
// table's fields are set only after both the heap and the bucket array exist. Unsupported kinds,
// capacities and load factors are adjusted, not refused.
bool HashTable::Init(int32_t key_kind, int32_t value_kind, int32_t capacity, float load_factor,
                     uint32_t auto_shrink, uint32_t no_pool, uint32_t keep_order) {
  Release();
  if (!allocate_entry_ || !release_entry_) return false;
  private_heap_ = table_platform::CreatePrivateHeap();
  if (!private_heap_) return false;
  key_kind = TableCore::NormalKeyKind(key_kind);
  value_kind = TableCore::NormalValueKind(value_kind);
  const uint32_t buckets = TableCore::ClampBucketCount(capacity);
  const double factor = load_factor;
  // Written as a negated test so that NaN, which fails every comparison, also gets the default. A
  // factor of 1 or more, or of 0 or less, becomes 0.75.
  if (!(factor > 1e-7 && factor - 1 < -1e-7)) load_factor = 0.75f;
  buckets_ = static_cast<uint8_t**>(table_platform::AllocateZeroed(private_heap_, uint64_t{buckets} * sizeof(void*)));
  if (!buckets_) {
    table_platform::DestroyPrivateHeap(private_heap_);
    private_heap_ = nullptr;
    return false;
  }
  auto_shrink_ = auto_shrink;
  bucket_count_ = buckets;
  load_factor_ = load_factor;
  // For 64 buckets at 0.75 the threshold is 48, and the shift below is 32 - 6 = 26.
  threshold_ = static_cast<int32_t>(static_cast<double>(buckets) * static_cast<double>(load_factor));
  shift_ = 32 - table_hash::Log2(buckets);
  key_kind_ = key_kind;
  value_kind_ = value_kind;
  value_width_ = TableCore::ValueWidthOf(value_kind);
  cursor_bucket_ = 0;
  cursor_entry_ = nullptr;
  value_tag_ = ValueTagOfKind(value_kind);
  process_heap_ = query_process_heap_ ? query_process_heap_() : table_platform::ProcessHeap();
  no_pool_ = no_pool;
  keep_order_ = keep_order;
  // The result does not depend on the pool: while pool_ is null, BlockAlloc goes to the heap
  // directly.
  if (no_pool_ == 0) CreatePool();
  return true;
}

void HashTable::Release() {
  if (!private_heap_) return;
  // Stored objects were made by the handler and do not go away with the heap, so they are released
  // while the entries can still be read. Entries, run blocks and the bucket array need no walk;
  // destroying the heap returns them at once.
  if (value_kind_ == table_kind::kObject && count_ > 0) ReleaseObjectValues();
  table_platform::DestroyPrivateHeap(private_heap_);
  Detach();
}

// Moves all entries to a bucket array of another size without reallocating them, so entry pointers
// stay valid. A refused size or a failed allocation leaves the table as it was, and callers are
// not told.
void HashTable::Resize(uint32_t new_bucket_count) {
  if (!buckets_ || new_bucket_count == bucket_count_ || !IsPowerOfTwo(new_bucket_count) ||
      new_bucket_count < kSmallestBucketCount || new_bucket_count > kLargestBucketCount) {
    return;
  }
  uint8_t** fresh = static_cast<uint8_t**>(
      table_platform::AllocateZeroed(private_heap_, uint64_t{new_bucket_count} * sizeof(void*)));
  if (!fresh) return;
  // Each entry goes to the head of its new chain, then every new chain is
  // reversed: entries keep their relative order without a table of tails.
  const uint32_t mask = new_bucket_count - 1;
  for (uint32_t b = 0; b < bucket_count_; ++b) {
    for (uint8_t* e = buckets_[b]; e;) {
      uint8_t* next = TableCore::Next(e);
      // The stored hash is masked again, so no key is rehashed. Growing from 16 to 32 buckets
      // moves hash 21 from bucket 5 to 21; shrinking back merges it with hash 5 in bucket 5.
      uint8_t*& head = fresh[Load32(e) & mask];
      StoreRef(e + table_entry::kNext, head);
      head = e;
      e = next;
    }
  }
  // A chain A, B, C was pushed as C, B, A, and this pass turns it back.
  for (uint32_t b = 0; b < new_bucket_count; ++b) {
    uint8_t* reversed = nullptr;
    for (uint8_t* e = fresh[b]; e;) {
      uint8_t* next = TableCore::Next(e);
      StoreRef(e + table_entry::kNext, reversed);
      reversed = e;
      e = next;
    }
    fresh[b] = reversed;
  }
  uint8_t** old = buckets_;
  buckets_ = fresh;
  bucket_count_ = new_bucket_count;
  shift_ = 32 - table_hash::Log2(new_bucket_count);
  threshold_ = static_cast<int32_t>(static_cast<float>(new_bucket_count) * load_factor_);
  // The cursor's bucket number belonged to the old array, so iteration starts again from the
  // beginning.
  cursor_bucket_ = 0;
  cursor_entry_ = nullptr;
  // The old array is released last, once nothing refers to it.
  release_entry_(private_heap_, 0, old);
}

// ---- hashing and byte runs ---------------------------------------------------------

uint32_t HashTable::HashText(const char* text, uint32_t* length) const {
  // The count is reported even when it is 0, and an empty text hashes to 0 without calling
  // HashRun.
  const uint32_t n = TextLength(text);
  if (length) *length = n;
  return n ? TableCore::HashRun(*this, text, n) : 0;
}

uint32_t HashTable::HashBytes(const void* data, uint32_t size) const {
  return data && size ? TableCore::HashRun(*this, data, size) : 0;
}

// The slots keep their references afterwards, so the entries must not be used as live ones again.
// Release destroys the heap right after this.
void HashTable::ReleaseObjectValues() {
  if (!buckets_ || value_kind_ != table_kind::kObject || !object_handler_) return;
  for (uint32_t b = 0; b < bucket_count_; ++b) {
    for (uint8_t* e = buckets_[b]; e; e = TableCore::Next(e)) {
      TableObject object = reinterpret_cast<TableObject>(LoadRef(e + table_entry::kValue));
      if (object) object_handler_->Release(object);
    }
  }
}

// ---- pool ------------------------------------------------------------------------

void HashTable::CreatePool() {
  // A second call keeps the existing pool, since blocks already handed out must return to it.
  if (!private_heap_ || pool_) return;
  pool_ = SmallBlockPool::Create({private_heap_, allocate_entry_, release_entry_});
}

void* HashTable::PoolAlloc(uint32_t size) { return TableCore::BlockAlloc(*this, size); }

void HashTable::PoolFree(void* block, uint32_t size) { TableCore::BlockFree(*this, block, size); }

// ---- insertion, lookup, removal ---------------------------------------------------

SetResult HashTable::Set(const TableKey& key, const TableValue& value, bool keep_existing) {
  return SetWithLengths(key, std::nullopt, value, std::nullopt, keep_existing);
}

SetResult HashTable::SetWithLengths(const TableKey& key, std::optional<uint32_t> key_length,
                                    const TableValue& value, std::optional<uint32_t> value_length, bool keep_existing) {
  if (!buckets_) return SetResult::kRefused;
  TableKeyBytes k;
  TableValueBytes v;
  // Key and value are both converted before Insert runs, so a refused argument changes nothing. An
  // absent length passes as null, which lets RunOf measure the run itself.
  if (!TableCore::PrepareKey(*this, key, key_length ? &*key_length : nullptr, k)) return SetResult::kRefused;
  if (!TableCore::PrepareValue(*this, value, value_length ? &*value_length : nullptr, v)) return SetResult::kRefused;
  return TableCore::Insert(*this, k, v, keep_existing, nullptr, kLargestBucketCount);
}

SetResult HashTable::Put(const TableKey& key, const TableValue& value, bool keep_existing) {
  return Set(key, value, keep_existing);
}

TaggedValue HashTable::Get(const TableKey& key, bool& found) const {
  TableKeyBytes k;
  uint8_t* entry = TableCore::PrepareKey(*this, key, nullptr, k) ? TableCore::FindEntry(*this, k) : nullptr;
  found = entry != nullptr;
  // A missing key gives a zero value with the table's tag. Only found tells it apart from a stored
  // 0.
  if (!entry) return TaggedValue(value_tag_, 0);
  switch (value_kind_) {
    case table_kind::kText:
    case table_kind::kBytes:
    // The object is not cloned: the table still owns it, and it lasts only until its entry is
    // replaced or removed.
    case table_kind::kObject: return TableCore::ValueOf(*this, entry, false);
    default: {
      const uint8_t* slot = entry + table_entry::kValue;
      return TaggedValue(value_tag_, value_width_ == 8 ? Load64(slot) : Load32(slot));
    }
  }
}

SetResult HashTable::SetAt(const TableKey& key, const TableValue& value, int32_t position, bool keep_existing) {
  if (!buckets_ || !keep_order_) return SetResult::kRefused;
  TableKeyBytes k;
  TableValueBytes v;
  if (!TableCore::PrepareKey(*this, key, nullptr, k)) return SetResult::kRefused;
  if (!TableCore::PrepareValue(*this, value, nullptr, v)) return SetResult::kRefused;
  // Positions count from 1. Position 0 wraps to 0xFFFFFFFF, which Insert treats as past the end: a
  // new entry goes last and an existing one moves to the last place.
  const uint32_t p = static_cast<uint32_t>(position) - 1;
  return TableCore::Insert(*this, k, v, keep_existing, &p, kLargestBucketCount);
}

int32_t HashTable::PositionOf(const TableKey& key) const {
  if (!buckets_ || !keep_order_) return 0;
  TableKeyBytes k;
  if (!TableCore::PrepareKey(*this, key, nullptr, k)) return 0;
  const uint8_t* entry = TableCore::FindEntry(*this, k);
  // Order indexes start at 0, so 1 is added and 0 is left free to mean not found.
  return entry ? static_cast<int32_t>(TableCore::OrderIndex(*this, entry) + 1) : 0;
}

bool HashTable::EntryAt(int32_t position, TaggedValue* key, TaggedValue* value) const {
  if (!buckets_ || !keep_order_ || (!key && !value) || position < 1 || position > count_) return false;
  // Order lives only inside the entries, so this scans chains until the index matches. Stepping
  // through all positions this way costs quadratic time.
  for (uint32_t b = 0; b < bucket_count_; ++b) {
    for (const uint8_t* e = buckets_[b]; e; e = TableCore::Next(e)) {
      if (TableCore::OrderIndex(*this, e) + 1 != static_cast<uint32_t>(position)) continue;
      if (key) TableCore::Assign(*this, *key, TableCore::KeyOf(*this, e));
      // The value is asked for with cloning, so the caller's variable owns its object and stays
      // valid after the entry is removed.
      if (value) TableCore::Assign(*this, *value, TableCore::ValueOf(*this, e, true));
      return true;
    }
  }
  return false;
}

namespace {

// Serves floating-point types only, where dividing by 0 gives an infinity or NaN and needs no
// refusal.
template <typename T>
bool Arithmetic(T& a, T b, int32_t operation) {
  switch (operation) {
    case 0: a = a + b; return true;
    case 1: a = a - b; return true;
    case 2: a = a * b; return true;
    case 3: a = a / b; return true;
    default: return true;
  }
}

// Floats and doubles get IEEE-754 arithmetic at their stored width from the
// SSE2 unit, which rounds every result to its width. The x87 unit rounds to
// the precision its control word sets: extended in a program started by this
// toolchain's runtime (and an extended result rounded again to 64 bits can
// miss the correctly rounded double), anything a host chose in its process.
// Without SSE2, the x87 form is the best there is.
__attribute__((target("sse2"))) uint64_t DoubleArithmeticSse2(uint64_t a, uint64_t b, int32_t operation) {
  // The operands are loaded as raw bits, so they do not pass through an x87 register on the way
  // in.
  const __m128d x = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&a)));
  const __m128d y = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&b)));
  __m128d r;
  switch (operation) {
    case 0: r = _mm_add_sd(x, y); break;
    case 1: r = _mm_sub_sd(x, y); break;
    case 2: r = _mm_mul_sd(x, y); break;
    case 3: r = _mm_div_sd(x, y); break;
    // An unknown operation hands back the stored bits unchanged.
    default: return a;
  }
  uint64_t out;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&out), _mm_castpd_si128(r));
  return out;
}

// The target attribute permits SSE2 instructions in this function alone, so callers must have
// checked has_sse2.
__attribute__((target("sse2"))) uint32_t FloatArithmeticSse2(uint32_t a, uint32_t b, int32_t operation) {
  const __m128 x = _mm_castsi128_ps(_mm_cvtsi32_si128(static_cast<int>(a)));
  const __m128 y = _mm_castsi128_ps(_mm_cvtsi32_si128(static_cast<int>(b)));
  __m128 r;
  switch (operation) {
    case 0: r = _mm_add_ss(x, y); break;
    case 1: r = _mm_sub_ss(x, y); break;
    case 2: r = _mm_mul_ss(x, y); break;
    case 3: r = _mm_div_ss(x, y); break;
    default: return a;
  }
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_castps_si128(r)));
}

template <typename Real, typename Bits>
Bits RealArithmeticX87(Bits a_bits, Bits b_bits, int32_t operation) {
  // Checked before the bits become a Real, so an unknown operation returns them exactly as stored.
  if (operation < 0 || operation > 3) return a_bits;
  Real a, b;
  std::memcpy(&a, &a_bits, sizeof a);
  std::memcpy(&b, &b_bits, sizeof b);
  Arithmetic(a, b, operation);
  volatile Real rounded = a;  // to its stored width, whatever the FPU keeps
  a = rounded;
  Bits out;
  std::memcpy(&out, &a, sizeof out);
  return out;
}

// Integers wrap: computed on the unsigned form W, at least as wide as
// unsigned int (two uint16_t would promote to int, whose product can
// overflow), divided on the signed form. Division by 0 has no value; the most
// negative value divided by -1 wraps to itself.
template <typename S>
bool IntegerArithmetic(uint64_t& bits, uint64_t operand_bits, int32_t operation) {
  using U = std::make_unsigned_t<S>;
  using W = std::common_type_t<U, unsigned>;
  U a = static_cast<U>(bits);
  const U b = static_cast<U>(operand_bits);
  switch (operation) {
    case 0: a = static_cast<U>(W{a} + W{b}); break;
    case 1: a = static_cast<U>(W{a} - W{b}); break;
    case 2: a = static_cast<U>(W{a} * W{b}); break;
    case 3: {
      const S sa = static_cast<S>(a);
      const S sb = static_cast<S>(b);
      // The caller sees false and stores nothing, so the entry keeps its value.
      if (sb == 0) return false;
      // Negating on the unsigned form avoids the signed division that overflows: for int16, 0 -
      // 0x8000 gives 0x8000 again. Other quotients round toward zero, so -7 / 2 is -3.
      if (sb == -1) {
        a = static_cast<U>(U{0} - a);
      } else {
        a = static_cast<U>(sa / sb);
      }
      break;
    }
    default: break;
  }
  // Only the low bits belonging to U change. For int16, 0xFFFF + 1 leaves 0 in the low half, and
  // no carry reaches the upper half of the slot.
  bits = (bits & ~static_cast<uint64_t>(std::numeric_limits<U>::max())) | a;
  return true;
}

}  // namespace

bool HashTable::Accumulate(const TableKey& key, const TableValue& operand, int32_t operation, TaggedValue* result) {
  if (!buckets_ || value_kind_ < table_kind::kInt16 || value_kind_ > table_kind::kDouble) return false;
  TableKeyBytes k;
  TableValueBytes v;
  if (!TableCore::PrepareKey(*this, key, nullptr, k) || !TableCore::PrepareValue(*this, operand, nullptr, v)) {
    return false;
  }
  uint8_t* entry = TableCore::FindEntry(*this, k);
  if (!entry) return false;
  uint8_t* slot = entry + table_entry::kValue;
  uint64_t bits = value_width_ == 8 ? Load64(slot) : Load32(slot);
  bool done = true;
  switch (value_kind_) {
    case table_kind::kInt16: done = IntegerArithmetic<int16_t>(bits, v.bits, operation); break;
    case table_kind::kInt32: done = IntegerArithmetic<int32_t>(bits, v.bits, operation); break;
    case table_kind::kInt64: done = IntegerArithmetic<int64_t>(bits, v.bits, operation); break;
    case table_kind::kFloat: {
      const uint32_t a = static_cast<uint32_t>(bits), b = static_cast<uint32_t>(v.bits);
      bits = UsableFeatures().sse2 ? FloatArithmeticSse2(a, b, operation)
                                         : RealArithmeticX87<float>(a, b, operation);
      break;
    }
    case table_kind::kDouble:
      bits = UsableFeatures().sse2 ? DoubleArithmeticSse2(bits, v.bits, operation)
                                         : RealArithmeticX87<double>(bits, v.bits, operation);
      break;
  }
  if (!done) return false;
  if (value_width_ == 8) {
    Store64(slot, bits);
  } else {
    Store32(slot, static_cast<uint32_t>(bits));
  }
  if (result) {
    const uint64_t written = value_kind_ == table_kind::kInt16 ? (bits & 0xFFFF) : bits;
    TableCore::Assign(*this, *result, TaggedValue(value_tag_, written));
  }
  return true;
}

bool HashTable::Contains(const TableKey& key) const {
  TableKeyBytes k;
  // A key the table cannot convert counts as absent, not as an error.
  return TableCore::PrepareKey(*this, key, nullptr, k) && TableCore::FindEntry(*this, k) != nullptr;
}

// Unlinks the entry first, then repairs the order indexes and the cursor, and frees it last. Both
// repairs need the entry or its address, so the block has to live until they are done.
bool HashTable::Remove(const TableKey& key) {
  if (!buckets_ || count_ == 0) return false;
  TableKeyBytes k;
  TableLookup where;
  if (!TableCore::PrepareKey(*this, key, nullptr, k) || !TableCore::Find(*this, k, where)) return false;
  uint8_t* entry = where.entry;
  StoreRef(where.link, TableCore::Next(entry));
  if (keep_order_) {
    // Closes the gap: removing index 1 from 0, 1, 2, 3 turns 2, 3 into 1, 2. The entry is already
    // out of its chain, so the walk skips it.
    const uint32_t removed = TableCore::OrderIndex(*this, entry);
    for (uint32_t b = 0; b < bucket_count_; ++b) {
      for (uint8_t* e = buckets_[b]; e; e = TableCore::Next(e)) {
        const uint32_t index = TableCore::OrderIndex(*this, e);
        if (index > removed) TableCore::SetOrderIndex(*this, e, index - 1);
      }
    }
  }
  // An iteration standing on this entry continues with the one after it.
  if (cursor_entry_ == entry) {
    // Stepping back to the previous entry makes the next step land on the successor. If the entry
    // was its chain's head, there is no previous one, and the bucket number records the place.
    cursor_entry_ = where.previous;
    if (!where.previous) cursor_bucket_ = where.bucket;
  }
  // Measured while the entry is intact, since the size depends on the key length stored in it.
  const uint32_t size = TableCore::EntrySize(*this, entry);
  TableCore::ReleaseSlot(*this, entry);
  TableCore::BlockFree(*this, entry, size);
  --count_;
  // Halves once per removal when there are at least 8 buckets per entry: 64 buckets with 8 entries
  // become 32. The test for an empty table comes first and keeps the division from dividing by 0.
  if (auto_shrink_ && bucket_count_ > kSmallestBucketCount &&
      (count_ <= 0 || bucket_count_ / static_cast<uint32_t>(count_) >= 8)) {
    Resize(bucket_count_ / 2);
  }
  return true;
}

uint32_t HashTable::BucketCount() const { return bucket_count_; }
int32_t HashTable::Count() const { return count_; }
int32_t HashTable::KeyType() const { return key_kind_; }
int32_t HashTable::ValueType() const { return value_kind_; }

void HashTable::SetObjectHandler(ObjectHandler* handler) { object_handler_ = handler; }

// Forgets the heap and everything in it without freeing anything, so Release calls it only after
// the heap is destroyed. The entry points, hash form and object handler stay, and the table can be
// initialised again without SetUp.
void HashTable::Detach() {
  private_heap_ = nullptr;
  buckets_ = nullptr;
  bucket_count_ = 0;
  count_ = 0;
  pool_ = nullptr;
  longest_text_key_ = 0;
  value_width_ = 0;
  cursor_bucket_ = 0;
  cursor_entry_ = nullptr;
  no_pool_ = 0;
  auto_shrink_ = 0;
  keep_order_ = 0;
}

void* HashTable::Allocate(uint32_t size) { return PoolAlloc(size); }

// The size must be the one passed to Allocate, because it goes on to the pool.
void HashTable::Free(void* block, uint32_t size) { PoolFree(block, size); }
