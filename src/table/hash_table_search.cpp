// HashTable: reads other than Get and Contains: GetInto and GetObject, value
// searches, key and value lists, the iteration cursor, and the search for keys
// inside a text.
#include "table/hash_table.h"

#include "base/text_length.h"
#include "table/hash_table_internal.h"

using table_entry::Load32;
using table_entry::Load64;
using table_entry::LoadRef;

// The variable is written only once an entry has been found, so a refused key or a miss returns
// false and leaves value as it was.
bool HashTable::GetInto(const TableKey& key, TaggedValue& value) const {
  TableKeyBytes k;
  if (!TableCore::PrepareKey(*this, key, nullptr, k)) return false;
  const uint8_t* entry = TableCore::FindEntry(*this, k);
  if (!entry) return false;
  TableCore::Assign(*this, value, TableCore::ValueOf(*this, entry, true));
  return true;
}

// The switch looks only at the table's value kind, so wanted must already have been accepted by
// PrepareValue for this same table.
bool TableCore::ValueMatches(const Table& t, const uint8_t* entry, const TableValueBytes& wanted) {
  const uint8_t* slot = entry + table_entry::kValue;
  switch (t.value_kind_) {
    case table_kind::kText:
    case table_kind::kBytes: {
      // The slot refers to a block made of a 4-byte length and then the bytes; a null reference
      // matches nothing. The length test comes first so that BytesEqual stays inside the stored
      // run.
      const uint8_t* block = LoadRef(slot);
      return block && Load32(block) == wanted.length && table_hash::BytesEqual(block + 4, wanted.data, wanted.length);
    }
    case table_kind::kFloat: {
      float a, b;
      const uint32_t a_bits = Load32(slot), b_bits = static_cast<uint32_t>(wanted.bits);
      std::memcpy(&a, &a_bits, 4);
      std::memcpy(&b, &b_bits, 4);
      // Compared as numbers, not as bits: 0.0 matches -0.0, and a NaN matches nothing, not even
      // itself. Doubles behave the same way.
      return a == b;
    }
    case table_kind::kDouble: {
      double a, b;
      const uint64_t a_bits = Load64(slot);
      std::memcpy(&a, &a_bits, 8);
      std::memcpy(&b, &wanted.bits, 8);
      return a == b;
    }
    case table_kind::kInt64:
    // Date-times compare by their 8 raw bits, so here zeros of different sign are different
    // values.
    case table_kind::kDateTime: return Load64(slot) == wanted.bits;
    case table_kind::kObject: return false;
    // The remaining kinds compare all 32 bits: 1 and 2 in a boolean table are different values,
    // though AsBool reads both as true.
    default: return Load32(slot) == static_cast<uint32_t>(wanted.bits);
  }
}

namespace {

// A search value that can find something: not kind 99, not an empty run.
bool Searchable(int32_t value_kind, const TableValueBytes& v) {
  if (value_kind == table_kind::kObject) return false;
  if (value_kind == table_kind::kText || value_kind == table_kind::kBytes) return v.data && v.length > 0;
  return true;
}

}  // namespace

int32_t HashTable::FindKeysByValue(const TableValue& value, TableList& list) const {
  if (!buckets_ || value_kind_ == table_kind::kObject) return 0;
  // The checks above leave the list untouched, but from here on its old contents are gone, even
  // when the value is then refused and the result is 0.
  TableCore::ReleaseList(*this, list);
  TableValueBytes wanted;
  if (!TableCore::PrepareValue(*this, value, nullptr, wanted) || !Searchable(value_kind_, wanted)) return 0;
  list.reserve(16);
  // Only keys are hashed, so a value search has to walk every chain. Matches come out in bucket
  // order, whatever keep_order_ says.
  for (uint32_t b = 0; b < bucket_count_; ++b) {
    for (const uint8_t* e = buckets_[b]; e; e = TableCore::Next(e)) {
      if (TableCore::ValueMatches(*this, e, wanted)) list.push_back(TableCore::KeyOf(*this, e));
    }
  }
  list.shrink_to_fit();
  return static_cast<int32_t>(list.size());
}

bool HashTable::ContainsBytes(const void* bytes, uint32_t length) const {
  if (!buckets_ || !bytes || length == 0) return false;
  // The run goes straight to RunKey without PrepareKey, so the key kind has to be checked here.
  if (key_kind_ != table_kind::kText && key_kind_ != table_kind::kBytes) return false;
  return TableCore::FindEntry(*this, TableCore::RunKey(*this, static_cast<const uint8_t*>(bytes), length)) != nullptr;
}

bool HashTable::ContainsValue(const TableValue& value) const {
  if (!buckets_) return false;
  TableValueBytes wanted;
  if (!TableCore::PrepareValue(*this, value, nullptr, wanted) || !Searchable(value_kind_, wanted)) return false;
  for (uint32_t b = 0; b < bucket_count_; ++b) {
    for (const uint8_t* e = buckets_[b]; e; e = TableCore::Next(e)) {
      if (TableCore::ValueMatches(*this, e, wanted)) return true;
    }
  }
  return false;
}

namespace {

// Fills a list of count elements: at each entry's order index with
// keep-order, else in bucket order.
template <typename Element>
int32_t FillList(const HashTable& table, TableList& list, int32_t kind, Element element, uint8_t** buckets,
                 uint32_t bucket_count, int32_t count, bool keep_order) {
  if (kind == 0) return 0;
  TableCore::ReleaseList(table, list);
  if (!buckets) return 0;
  // Sized before filling because order indexes need not arrive in ascending order: an entry with
  // index 2 may be met first and must land in list[2].
  list.resize(static_cast<size_t>(count));
  size_t next = 0;
  for (uint32_t b = 0; b < bucket_count; ++b) {
    for (const uint8_t* e = buckets[b]; e; e = TableCore::Next(e)) {
      const size_t index = keep_order ? TableCore::OrderIndex(table, e) : next++;
      // The bound drops an index of count or more instead of writing past the list.
      if (index < list.size()) list[index] = element(e);
    }
  }
  return count;
}

}  // namespace

int32_t HashTable::Keys(TableList& list) const {
  return FillList(*this, list, key_kind_, [this](const uint8_t* e) { return TableCore::KeyOf(*this, e); },
                  buckets_, bucket_count_, count_, keep_order_ != 0);
}

// Keys and Values walk the table through the same FillList, so while the table is unchanged,
// position i of one list belongs to position i of the other.
int32_t HashTable::Values(TableList& list) const {
  return FillList(*this, list, value_kind_, [this](const uint8_t* e) { return TableCore::ValueOf(*this, e, true); },
                  buckets_, bucket_count_, count_, keep_order_ != 0);
}

// Bucket 0 with no current entry is the start state, from which the next step takes the head of
// the first non-empty bucket.
void HashTable::Rewind() {
  cursor_bucket_ = 0;
  cursor_entry_ = nullptr;
}

namespace {

// One step of the cursor: the entry after the current one in its chain, else
// the head of the next non-empty bucket; null at the end (where it stays).
uint8_t* StepCursor(uint8_t** buckets, uint32_t bucket_count, uint32_t& cursor_bucket, uint8_t*& cursor_entry) {
  if (!buckets) return nullptr;
  uint8_t* e = nullptr;
  if (cursor_entry) {
    e = TableCore::Next(cursor_entry);
  } else if (cursor_bucket < bucket_count) {
    // The increment leaves cursor_bucket one past the bucket being walked. With A and B chained in
    // bucket 0, bucket 1 empty and C in bucket 2, the steps give A (cursor_bucket 1), B (still 1),
    // C (3), then null.
    e = buckets[cursor_bucket++];
  }
  while (!e && cursor_bucket < bucket_count) e = buckets[cursor_bucket++];
  cursor_entry = e;
  return e;
}

}  // namespace

// Next, NextKey and NextValue advance one shared cursor. NextKey followed by NextValue therefore
// gives the key of one entry and the value of the entry after it; use Next to get a pair.
bool HashTable::Next(TaggedValue& key, TaggedValue& value) {
  const uint8_t* e = StepCursor(buckets_, bucket_count_, cursor_bucket_, cursor_entry_);
  if (!e) return false;
  TableCore::Assign(*this, key, TableCore::KeyOf(*this, e));
  TableCore::Assign(*this, value, TableCore::ValueOf(*this, e, true));
  return true;
}

bool HashTable::NextKey(TaggedValue& key) {
  const uint8_t* e = StepCursor(buckets_, bucket_count_, cursor_bucket_, cursor_entry_);
  if (!e) return false;
  TableCore::Assign(*this, key, TableCore::KeyOf(*this, e));
  return true;
}

bool HashTable::NextValue(TaggedValue& value) {
  const uint8_t* e = StepCursor(buckets_, bucket_count_, cursor_bucket_, cursor_entry_);
  if (!e) return false;
  TableCore::Assign(*this, value, TableCore::ValueOf(*this, e, true));
  return true;
}

bool HashTable::GetObject(const TableKey& key, TableObject& object) const {
  // Only value kind 99 tables with a handler hold objects; anything else
  // leaves the variable alone.
  if (value_kind_ != table_kind::kObject || !object_handler_) return false;
  bool found = false;
  const TableObject stored = Get(key, found).object();
  // The variable's old object is released before it is overwritten, so it must be null or an
  // object this handler may release.
  if (object) object_handler_->Release(object);
  // The caller gets a clone, never the table's own reference. A missing key or a null stored
  // reference gives a newly created object instead, so the variable is replaced even when the
  // result is false.
  object = stored ? object_handler_->Clone(stored) : object_handler_->Create();
  return found;
}

// ---- keys inside a text ----------------------------------------------------------

namespace {

// A GBK character is two bytes when its first byte is above 0x7F; a lead byte
// at the very end of the text counts alone, so no byte past it is read.
uint32_t CharWidth(const char* text, uint32_t at, uint32_t length) {
  return static_cast<uint8_t>(text[at]) > 0x7F && at + 1 < length ? 2 : 1;
}

}  // namespace

int32_t HashTable::FindKeyInText(const GbkText& text, GbkText* matched_key) const {
  return FindKeyInTextFrom(text, matched_key, std::nullopt, nullptr);
}

// Returns the 1-based byte position where a stored key first occurs, or -1. The earliest position
// wins, then the shortest key there: with keys "ab" and "abc", the text "xabc" gives position 2
// and length 2. The outputs are written only on a match.
int32_t HashTable::FindKeyInTextFrom(const GbkText& text, GbkText* matched_key, std::optional<int32_t> start,
                                     uint32_t* matched_length) const {
  if (!buckets_ || count_ == 0 || key_kind_ != table_kind::kText) return -1;
  const char* all = text.c_str();
  const uint32_t length = TextLength(all);
  if (length == 0) return -1;
  uint32_t begin = 0;
  if (start) {
    // start counts bytes from 1: 3 becomes offset 2, and 0 or less means the beginning. A start
    // equal to the length still tries the last byte.
    if (static_cast<int64_t>(length) < *start) return -1;
    begin = *start > 0 ? static_cast<uint32_t>(*start - 1) : 0;
  }
  for (uint32_t s = begin; s < length; s += CharWidth(all, s, length)) {
    uint32_t hash = 0;
    uint32_t i = 0;
    // The prefix grows by whole characters and its hash is carried along, so a longer prefix costs
    // only its new bytes. longest_text_key_ must not be below the length of any stored key, or
    // that key could be missed.
    while (i < longest_text_key_ && s + i < length) {
      const uint32_t width = CharWidth(all, s + i, length);
      for (uint32_t j = 0; j < width; ++j) hash = TableCore::HashStep(*this, hash, static_cast<uint8_t>(all[s + i + j]));
      i += width;
      for (const uint8_t* e = buckets_[TableCore::BucketOf(*this, hash)]; e; e = TableCore::Next(e)) {
        const uint8_t* part = TableCore::KeyPart(*this, e);
        // The stored hash is the cheap first filter. The length must be compared before the bytes,
        // because a shorter key has fewer than i bytes to read.
        if (Load32(e) != hash || Load32(part) != i || !table_hash::BytesEqual(part + 4, all + s, i)) continue;
        if (matched_key) *matched_key = GbkText(reinterpret_cast<const char*>(part + 4), i);
        if (matched_length) *matched_length = i;
        return static_cast<int32_t>(s + 1);
      }
    }
  }
  return -1;
}
