// HashTable: the binary form (Serialize, Load).
//
// Header, 44 bytes, little-endian 32-bit fields: total length, key kind, value
// kind, bucket count, load factor (IEEE single), auto-shrink, no-pool,
// keep-order, 0, 0, entry count. Then per entry a key field and a value field:
//   text          n = length + 1, the bytes, one 0 byte
//   byte buffer   1, length, the bytes
//   kinds 4, 6, 8 (and 64-bit keys)   8 bytes
//   other numbers                     4 bytes
// Value kind 99 has no binary form.
//
// Load and buffers it cannot trust. The header is checked against the
// buffer's length (at least 44 bytes and at least the total length field),
// the table is then initialised from it (kinds and options normalised as Init
// does), and the entries are read one by one, never beyond the end of the
// buffer. The first entry that does not fit (a field running past the end, a
// text field of n = 0 or without a 0 byte among its n bytes) ends the load:
// Load returns false and the table keeps the complete entries read before it.
// A value kind 99 header claiming entries loads none and returns false. The
// claimed entry count is never used to size anything; every entry takes at
// least 8 bytes of the buffer, so the loop ends with the buffer.
//
// The bucket count a header asks for is honoured up to 2^22 whatever the
// buffer's length, and beyond that only up to the buffer's length in bytes
// rounded down to a power of two; growth while loading keeps to the same
// bound. So a buffer of n bytes makes the bucket array at most
// max(2^22, n) references, while a table this program serialises loads with
// its own bucket count: one that grew to more than 2^22 buckets at a load
// factor of 1/4 or more holds more entries than that, of at least 8 bytes each.
#include <new>
#include <vector>

#include "table/hash_table.h"
#include "table/hash_table_internal.h"

using table_entry::Load32;
using table_entry::Load64;
using table_entry::LoadRef;
using table_entry::Store32;
using table_entry::Store64;

namespace {

constexpr uint32_t kHeaderSize = 44;

uint32_t KeyFieldSize(int32_t key_kind, uint32_t key_length) {
  switch (key_kind) {
    case table_kind::kText: return 4 + key_length + 1;
    case table_kind::kBytes: return 8 + key_length;
    case table_kind::kInt64: return 8;
    default: return 4;
  }
}

uint32_t ValueFieldSize(int32_t value_kind, uint32_t value_length) {
  switch (value_kind) {
    case table_kind::kText: return 4 + value_length + 1;
    case table_kind::kBytes: return 8 + value_length;
    case table_kind::kInt64:
    case table_kind::kDouble:
    case table_kind::kDateTime: return 8;
    default: return 4;
  }
}

// Reads fields from [at, end); every read checks that it fits.
class FieldReader {
 public:
  FieldReader(const uint8_t* at, const uint8_t* end) : at_(at), end_(end) {}

  bool Word(uint32_t& out) {
    if (Left() < 4) return false;
    out = Load32(at_);
    at_ += 4;
    return true;
  }
  bool Long(uint64_t& out) {
    if (Left() < 8) return false;
    out = Load64(at_);
    at_ += 8;
    return true;
  }
  // A text field: the bytes before the first 0 byte among its n bytes.
  bool Text(const uint8_t*& data, uint32_t& length) {
    uint32_t n;
    if (!Word(n) || n == 0 || n > Left()) return false;
    const void* zero = std::memchr(at_, 0, n);
    if (!zero) return false;
    data = at_;
    length = static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - at_);
    at_ += n;
    return true;
  }
  // A byte-buffer field: 1 (not read), length, bytes.
  bool Bytes(const uint8_t*& data, uint32_t& length) {
    uint32_t ignored;
    if (!Word(ignored) || !Word(length) || length > Left()) return false;
    data = at_;
    at_ += length;
    return true;
  }

 private:
  size_t Left() const { return static_cast<size_t>(end_ - at_); }
  const uint8_t* at_;
  const uint8_t* end_;
};

uint8_t* PutWord(uint8_t* at, uint32_t v) {
  Store32(at, v);
  return at + 4;
}

}  // namespace

std::optional<ByteBuffer> HashTable::Serialize() const {
  if (!private_heap_ || value_kind_ == table_kind::kObject) return std::nullopt;
  auto run_length = [](const uint8_t* block) { return block ? Load32(block) : 0u; };
  auto entry_size = [&](const uint8_t* e) {
    const uint32_t key_length = key_kind_ == table_kind::kText || key_kind_ == table_kind::kBytes
                                    ? Load32(TableCore::KeyPart(*this, e))
                                    : 0;
    const bool run_value = value_kind_ == table_kind::kText || value_kind_ == table_kind::kBytes;
    const uint32_t value_length = run_value ? run_length(TableCore::ValueBlock(e)) : 0;
    return uint64_t{KeyFieldSize(key_kind_, key_length)} + ValueFieldSize(value_kind_, value_length);
  };

  // First pass: the sizes, and with keep-order each position's offset.
  uint64_t total = kHeaderSize;
  uint32_t entries = 0;
  std::vector<uint32_t> offsets;
  // No memory for the work array or the result: none, as for any other failure.
  try {
    if (keep_order_) offsets.assign(static_cast<size_t>(count_), 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  for (uint32_t b = 0; b < bucket_count_; ++b) {
    for (const uint8_t* e = buckets_[b]; e; e = TableCore::Next(e)) {
      const uint64_t size = entry_size(e);
      total += size;
      ++entries;
      if (keep_order_) {
        const uint32_t index = TableCore::OrderIndex(*this, e);
        if (index < offsets.size()) offsets[index] = static_cast<uint32_t>(size);
      }
    }
  }
  // The length field is 32 bits; a buffer cannot exceed what the process can address either.
  if (total > 0xFFFFFFFFu || total > ByteBuffer().max_size()) return std::nullopt;
  uint32_t offset = 0;
  for (uint32_t& slot : offsets) {
    const uint32_t size = slot;
    slot = offset;
    offset += size;
  }

  ByteBuffer out;
  try {
    out.assign(static_cast<size_t>(total), 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  uint8_t* at = out.data();
  uint32_t load_factor_bits;
  std::memcpy(&load_factor_bits, &load_factor_, 4);
  for (uint32_t field : {static_cast<uint32_t>(total), static_cast<uint32_t>(key_kind_),
                         static_cast<uint32_t>(value_kind_), bucket_count_, load_factor_bits, auto_shrink_, no_pool_,
                         keep_order_, 0u, 0u, entries}) {
    at = PutWord(at, field);
  }

  // Second pass: the fields, one after the other or at their position's offset.
  for (uint32_t b = 0; b < bucket_count_; ++b) {
    for (const uint8_t* e = buckets_[b]; e; e = TableCore::Next(e)) {
      if (keep_order_) {
        const uint32_t index = TableCore::OrderIndex(*this, e);
        if (index >= offsets.size()) continue;
        at = out.data() + kHeaderSize + offsets[index];
      }
      const uint8_t* part = TableCore::KeyPart(*this, e);
      switch (key_kind_) {
        case table_kind::kText: {
          const uint32_t n = Load32(part);
          at = PutWord(at, n + 1);
          std::memcpy(at, part + 4, n);
          at += n + 1;
          break;
        }
        case table_kind::kBytes: {
          const uint32_t n = Load32(part);
          at = PutWord(PutWord(at, 1), n);
          std::memcpy(at, part + 4, n);
          at += n;
          break;
        }
        case table_kind::kInt64:
          Store64(at, Load64(part));
          at += 8;
          break;
        default: at = PutWord(at, Load32(e + table_entry::kHash));
      }
      const uint8_t* slot = e + table_entry::kValue;
      switch (value_kind_) {
        case table_kind::kText: {
          const uint8_t* block = LoadRef(slot);
          const uint32_t n = run_length(block);
          at = PutWord(at, n + 1);
          if (n) std::memcpy(at, block + 4, n);
          at += n + 1;
          break;
        }
        case table_kind::kBytes: {
          const uint8_t* block = LoadRef(slot);
          const uint32_t n = run_length(block);
          at = PutWord(PutWord(at, 1), n);
          if (n) std::memcpy(at, block + 4, n);
          at += n;
          break;
        }
        case table_kind::kInt64:
        case table_kind::kDouble:
        case table_kind::kDateTime:
          Store64(at, Load64(slot));
          at += 8;
          break;
        default: at = PutWord(at, Load32(slot));
      }
    }
  }
  return out;
}

bool HashTable::Load(const ByteBuffer& buffer) { return Load(buffer.data(), buffer.size()); }

bool HashTable::Load(const uint8_t* data, size_t size) {
  if (!data || size < kHeaderSize || size < Load32(data)) return false;
  uint32_t header[11];
  for (int i = 0; i < 11; ++i) header[i] = Load32(data + 4 * i);
  float load_factor;
  std::memcpy(&load_factor, &header[4], 4);

  uint32_t limit = 1u << 22;
  while (limit < (1u << 30) && uint64_t{limit} * 2 <= size) limit *= 2;
  int32_t capacity = static_cast<int32_t>(header[3]);
  if (capacity > static_cast<int32_t>(limit)) capacity = static_cast<int32_t>(limit);

  if (!Init(static_cast<int32_t>(header[1]), static_cast<int32_t>(header[2]), capacity, load_factor, header[5],
            header[6], header[7])) {
    return false;
  }
  const int32_t claimed = static_cast<int32_t>(header[10]);
  if (claimed <= 0) return true;
  if (value_kind_ == table_kind::kObject) return false;

  FieldReader reader(data + kHeaderSize, data + size);
  for (int32_t i = 0; i < claimed; ++i) {
    TableKeyBytes key;
    switch (key_kind_) {
      case table_kind::kText:
      case table_kind::kBytes: {
        const uint8_t* run;
        uint32_t length;
        const bool ok = key_kind_ == table_kind::kText ? reader.Text(run, length) : reader.Bytes(run, length);
        if (!ok) return false;
        key = TableCore::RunKey(*this, run, length);
        break;
      }
      case table_kind::kInt64: {
        if (!reader.Long(key.integer)) return false;
        key.hash = table_hash::HashLong(has_crc32c_ != 0, static_cast<int64_t>(key.integer));
        key.usable = true;
        break;
      }
      default: {
        uint32_t word;
        if (!reader.Word(word)) return false;
        key.integer = word;
        key.hash = word;
        key.usable = true;
      }
    }
    TableValueBytes value;
    switch (value_kind_) {
      case table_kind::kText:
        if (!reader.Text(value.data, value.length)) return false;
        break;
      case table_kind::kBytes:
        if (!reader.Bytes(value.data, value.length)) return false;
        break;
      case table_kind::kInt64:
      case table_kind::kDouble:
      case table_kind::kDateTime:
        if (!reader.Long(value.bits)) return false;
        break;
      default: {
        uint32_t word;
        if (!reader.Word(word)) return false;
        // Stored as Set stores it: a 16-bit value in the low half, every
        // other kind (booleans too) as its 4 bytes.
        value.bits = value_kind_ == table_kind::kInt16 ? (word & 0xFFFFu) : word;
      }
    }
    // Refused insertions (an empty key) are skipped, as the format allows.
    TableCore::Insert(*this, key, value, false, nullptr, limit);
  }
  return true;
}
