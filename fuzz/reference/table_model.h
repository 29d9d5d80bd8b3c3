// The hash table as its rules describe it, kept as plain containers: the
// buckets as lists of entries in chain order, the insertion order as a list,
// the hashes computed bit by bit. It answers every question the table
// answers (found or not, the value, the order of keys, the serialised bytes,
// where a key occurs in a text) so that the table can be checked against it.
//
// Rules kept here: kinds normalised by Init; capacity clamped to a power of
// two from 16 to 2^30; a load factor outside (1e-7, 1 - 1e-7) is 0.75; new
// entries go to the tail of their chain; the table doubles when the count
// passes the threshold and, with auto-shrink, halves when the bucket count is
// at least 8 times the count; a resize appends each entry, old buckets in
// ascending order, to the tail of its new chain; keep-order positions are the
// insertion order, moved by SetAt and closed up by Remove. A 16-bit value
// keeps its low half; every other 4-byte kind its 4 bytes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace reference {

namespace kind {
constexpr int32_t kInt16 = 2, kInt32 = 3, kInt64 = 4, kFloat = 5, kDouble = 6, kBool = 7, kDateTime = 8, kText = 10,
                  kBytes = 11, kObject = 99;
}

inline uint32_t Crc32c(const std::string& bytes) {
  uint32_t crc = 0;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0x82F63B78u & (0u - (crc & 1)));
  }
  return crc;
}

inline uint32_t Multiply31(const std::string& bytes) {
  uint32_t h = 0;
  for (unsigned char b : bytes) h = h * 31 + b;
  return h;
}

inline std::string LittleEndian(uint64_t v, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out += static_cast<char>(v >> (8 * i));
  return out;
}

inline bool IsRunKind(int32_t k) { return k == kind::kText || k == kind::kBytes; }
inline bool IsEightByteKind(int32_t k) { return k == kind::kInt64 || k == kind::kDouble || k == kind::kDateTime; }

inline uint32_t TagOf(int32_t value_kind) {
  switch (value_kind) {
    case kind::kInt16: return 0x80000201;
    case kind::kInt64: return 0x80000401;
    case kind::kFloat: return 0x80000501;
    case kind::kDouble: return 0x80000601;
    case kind::kBool: return 0x80000002;
    case kind::kDateTime: return 0x80000003;
    case kind::kText: return 0x80000004;
    case kind::kBytes: return 0x80000005;
    default: return 0x80000301;
  }
}

// A key as the table sees it: the bytes of a text or byte-buffer key, or the
// integer (32-bit keys zero-extended from their 32 bits).
struct Key {
  std::string run;
  uint64_t integer = 0;
  bool operator==(const Key&) const = default;
};

// A value as stored: the slot bits of a number (a 16-bit value in the low
// half, 4-byte kinds zero-extended), the bytes of a text or byte buffer (empty
// for none), or an object's payload (none for no object).
struct Value {
  uint64_t bits = 0;
  std::string run;
  std::optional<int> object;
  bool operator==(const Value&) const = default;
};

struct Entry {
  Key key;
  Value value;
  uint32_t hash = 0;
};

class TableModel {
 public:
  using EntryList = std::list<Entry>;
  using EntryRef = EntryList::iterator;

  // ---- state --------------------------------------------------------------
  bool initialised() const { return initialised_; }
  int32_t key_kind() const { return key_kind_; }
  int32_t value_kind() const { return value_kind_; }
  uint32_t bucket_count() const { return initialised_ ? bucket_count_ : 0; }
  int32_t count() const { return static_cast<int32_t>(entries_.size()); }
  uint32_t value_tag() const { return value_tag_; }
  bool keep_order() const { return keep_order_ != 0; }
  bool crc() const { return crc_; }

  explicit TableModel(bool crc) : crc_(crc) {}

  static int32_t NormalKeyKind(int32_t k) {
    return k == kind::kInt32 || k == kind::kInt64 || IsRunKind(k) ? k : kind::kInt32;
  }
  static int32_t NormalValueKind(int32_t k) {
    switch (k) {
      case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 99: return k;
      default: return kind::kInt32;
    }
  }
  static uint32_t BucketsFor(int32_t capacity) {
    if (capacity < 16) return 16;
    uint32_t n = 16;
    while (n * 2 <= static_cast<uint32_t>(capacity) && n < (1u << 30)) n *= 2;
    return n;
  }

  void Init(int32_t key_kind, int32_t value_kind, int32_t capacity, float load_factor, uint32_t auto_shrink,
            uint32_t no_pool, uint32_t keep_order) {
    Release();
    key_kind_ = NormalKeyKind(key_kind);
    value_kind_ = NormalValueKind(value_kind);
    const double factor = load_factor;
    load_factor_ = factor > 1e-7 && factor - 1 < -1e-7 ? load_factor : 0.75f;
    buckets_.clear();
    bucket_count_ = BucketsFor(capacity);
    threshold_ = static_cast<int32_t>(static_cast<double>(bucket_count_) * static_cast<double>(load_factor_));
    auto_shrink_ = auto_shrink;
    no_pool_ = no_pool;
    keep_order_ = keep_order;
    value_tag_ = TagOf(value_kind_);
    initialised_ = true;
  }

  void Release() {
    if (!initialised_) return;
    initialised_ = false;
    entries_.clear();
    buckets_.clear();
    bucket_count_ = 0;
    order_.clear();
    longest_text_key_ = 0;
    auto_shrink_ = no_pool_ = keep_order_ = 0;
    ClearCursor();
  }

  // ---- hashing and lookup --------------------------------------------------
  uint32_t HashOf(const Key& key) const {
    switch (key_kind_) {
      case kind::kInt32: return static_cast<uint32_t>(key.integer);
      case kind::kInt64: {
        const std::string bytes = LittleEndian(key.integer, 8);
        return crc_ ? Crc32c(bytes) : Multiply31(bytes);
      }
      default: return crc_ ? Crc32c(key.run) : Multiply31(key.run);
    }
  }
  uint32_t BucketOf(uint32_t hash) const { return hash & (bucket_count_ - 1); }

  // Null when absent (or not initialised).
  const Entry* Find(const Key& key) const {
    if (!initialised_) return nullptr;
    const auto chain = buckets_.find(BucketOf(HashOf(key)));
    if (chain == buckets_.end()) return nullptr;
    for (EntryRef e : chain->second) {
      if (e->key == key) return &*e;
    }
    return nullptr;
  }

  // ---- changes ---------------------------------------------------------------
  // Set (position none) and SetAt: 1 added, 2 replaced, 3 kept. The caller
  // has already refused what Set refuses (0).
  int Insert(const Key& key, const Value& value, bool keep_existing, std::optional<uint32_t> position,
             uint32_t growth_limit = 1u << 30) {
    const uint32_t hash = HashOf(key);
    std::vector<EntryRef>& chain = buckets_[BucketOf(hash)];
    for (EntryRef e : chain) {
      if (!(e->key == key)) continue;
      if (keep_existing) return 3;
      e->value = value;
      if (position) {
        const size_t c = OrderIndexOf(e);
        const size_t p = *position >= order_.size() ? order_.size() - 1 : *position;
        order_.erase(order_.begin() + static_cast<ptrdiff_t>(c));
        order_.insert(order_.begin() + static_cast<ptrdiff_t>(p), e);
      }
      return 2;
    }
    entries_.push_back({key, value, hash});
    const EntryRef e = std::prev(entries_.end());
    chain.push_back(e);
    if (key_kind_ == kind::kText && key.run.size() > longest_text_key_) {
      longest_text_key_ = static_cast<uint32_t>(key.run.size());
    }
    if (position && *position < order_.size()) {
      order_.insert(order_.begin() + *position, e);
    } else {
      order_.push_back(e);
    }
    if (count() > threshold_ && bucket_count_ < growth_limit) Resize(bucket_count_ * 2);
    return 1;
  }

  bool Remove(const Key& key) {
    if (!initialised_ || entries_.empty()) return false;
    const uint32_t bucket = BucketOf(HashOf(key));
    const auto found = buckets_.find(bucket);
    if (found == buckets_.end()) return false;
    std::vector<EntryRef>& chain = found->second;
    for (size_t i = 0; i < chain.size(); ++i) {
      const EntryRef e = chain[i];
      if (!(e->key == key)) continue;
      // A cursor standing on the entry steps back to the one before it.
      if (cursor_entry_ && *cursor_entry_ == e) {
        if (i > 0) {
          cursor_entry_ = chain[i - 1];
        } else {
          cursor_entry_.reset();
          cursor_bucket_ = bucket;
        }
      }
      chain.erase(chain.begin() + static_cast<ptrdiff_t>(i));
      if (chain.empty()) buckets_.erase(bucket);
      order_.erase(order_.begin() + static_cast<ptrdiff_t>(OrderIndexOf(e)));
      entries_.erase(e);
      const uint32_t buckets = bucket_count_;
      if (auto_shrink_ && buckets > 16 && (entries_.empty() || buckets / entries_.size() >= 8)) Resize(buckets / 2);
      return true;
    }
    return false;
  }

  // Ignored unless n is a power of two from 16 to 2^30 other than the
  // current count.
  void Resize(uint32_t n) {
    if (!initialised_ || n == bucket_count_ || n < 16 || n > (1u << 30) || (n & (n - 1)) != 0) return;
    Buckets fresh;
    for (const auto& [bucket, chain] : buckets_) {
      for (EntryRef e : chain) fresh[e->hash & (n - 1)].push_back(e);
    }
    buckets_ = std::move(fresh);
    bucket_count_ = n;
    threshold_ = static_cast<int32_t>(static_cast<float>(n) * load_factor_);
    ClearCursor();
  }

  Entry* FindMutable(const Key& key) { return const_cast<Entry*>(Find(key)); }

  // ---- orders ----------------------------------------------------------------
  // Buckets ascending, chains in order.
  std::vector<const Entry*> BucketOrder() const {
    std::vector<const Entry*> out;
    for (const auto& [bucket, chain] : buckets_) {
      for (EntryRef e : chain) out.push_back(&*e);
    }
    return out;
  }
  std::vector<const Entry*> InsertionOrder() const {
    std::vector<const Entry*> out;
    for (EntryRef e : order_) out.push_back(&*e);
    return out;
  }
  // The order of Keys, Values and the binary form.
  std::vector<const Entry*> ListOrder() const { return keep_order_ ? InsertionOrder() : BucketOrder(); }
  // 1-based position in insertion order.
  int32_t PositionOf(const Key& key) const {
    for (size_t i = 0; i < order_.size(); ++i) {
      if (order_[i]->key == key) return static_cast<int32_t>(i + 1);
    }
    return 0;
  }

  // ---- iteration cursor ------------------------------------------------------
  void ClearCursor() {
    cursor_bucket_ = 0;
    cursor_entry_.reset();
  }
  // The entry the next step gives, or null at the end.
  const Entry* Step() {
    if (!initialised_) return nullptr;
    std::optional<EntryRef> next;
    if (cursor_entry_) {
      const std::vector<EntryRef>& chain = buckets_.at(BucketOf((*cursor_entry_)->hash));
      for (size_t i = 0; i + 1 < chain.size(); ++i) {
        if (chain[i] == *cursor_entry_) next = chain[i + 1];
      }
    }
    // Otherwise the head of the first chain from the cursor's bucket on.
    if (!next) {
      const auto chain = buckets_.lower_bound(cursor_bucket_);
      if (chain != buckets_.end()) {
        next = chain->second.front();
        cursor_bucket_ = chain->first + 1;
      } else {
        cursor_bucket_ = bucket_count_;
      }
    }
    cursor_entry_ = next;
    return cursor_entry_ ? &**cursor_entry_ : nullptr;
  }

  // ---- the text search -------------------------------------------------------
  struct TextMatch {
    int32_t position = -1;
    std::string key;
  };
  TextMatch FindKeyInText(const std::string& text, std::optional<int32_t> start) const {
    TextMatch none;
    if (!initialised_ || entries_.empty() || key_kind_ != kind::kText) return none;
    const std::string all = text.substr(0, text.find('\0'));
    const uint32_t length = static_cast<uint32_t>(all.size());
    if (length == 0) return none;
    uint32_t begin = 0;
    if (start) {
      if (static_cast<int64_t>(length) < *start) return none;
      begin = *start > 0 ? static_cast<uint32_t>(*start - 1) : 0;
    }
    auto width = [&](uint32_t at) { return static_cast<uint8_t>(all[at]) > 0x7F && at + 1 < length ? 2u : 1u; };
    for (uint32_t s = begin; s < length; s += width(s)) {
      for (uint32_t i = 0; i < longest_text_key_ && s + i < length;) {
        i += width(s + i);
        Key key;
        key.run = all.substr(s, i);
        if (Find(key)) return {static_cast<int32_t>(s + 1), key.run};
      }
    }
    return none;
  }

  // ---- the binary form -------------------------------------------------------
  std::optional<ByteBuffer> Serialize() const {
    if (!initialised_ || value_kind_ == kind::kObject) return std::nullopt;
    std::string body;
    for (const Entry* e : ListOrder()) {
      switch (key_kind_) {
        case kind::kText: body += LittleEndian(e->key.run.size() + 1, 4) + e->key.run + '\0'; break;
        case kind::kBytes: body += LittleEndian(1, 4) + LittleEndian(e->key.run.size(), 4) + e->key.run; break;
        case kind::kInt64: body += LittleEndian(e->key.integer, 8); break;
        default: body += LittleEndian(e->key.integer, 4);
      }
      switch (value_kind_) {
        case kind::kText: body += LittleEndian(e->value.run.size() + 1, 4) + e->value.run + '\0'; break;
        case kind::kBytes: body += LittleEndian(1, 4) + LittleEndian(e->value.run.size(), 4) + e->value.run; break;
        default: body += LittleEndian(e->value.bits, IsEightByteKind(value_kind_) ? 8 : 4);
      }
    }
    uint32_t factor_bits;
    std::memcpy(&factor_bits, &load_factor_, 4);
    std::string out;
    for (uint32_t field : {static_cast<uint32_t>(44 + body.size()), static_cast<uint32_t>(key_kind_),
                           static_cast<uint32_t>(value_kind_), bucket_count(), factor_bits, auto_shrink_, no_pool_,
                           keep_order_, 0u, 0u, static_cast<uint32_t>(count())}) {
      out += LittleEndian(field, 4);
    }
    out += body;
    return ByteBuffer(out.begin(), out.end());
  }

  // The bucket count a header may ask for: 2^22, or the buffer's length
  // rounded down to a power of two when that is more.
  static uint32_t LoadLimit(size_t size) {
    uint32_t limit = 1u << 22;
    while (limit < (1u << 30) && uint64_t{limit} * 2 <= size) limit *= 2;
    return limit;
  }

  // Load, reading the binary form field by field.
  bool Load(const ByteBuffer& buffer) {
    auto word = [&](size_t at) {
      uint32_t v = 0;
      for (int i = 0; i < 4; ++i) v |= uint32_t{buffer[at + i]} << (8 * i);
      return v;
    };
    if (buffer.size() < 44 || buffer.size() < word(0)) return false;
    uint32_t header[11];
    for (int i = 0; i < 11; ++i) header[i] = word(4 * static_cast<size_t>(i));
    float factor;
    std::memcpy(&factor, &header[4], 4);
    const uint32_t limit = LoadLimit(buffer.size());
    int32_t capacity = static_cast<int32_t>(header[3]);
    if (capacity > static_cast<int32_t>(limit)) capacity = static_cast<int32_t>(limit);
    Init(static_cast<int32_t>(header[1]), static_cast<int32_t>(header[2]), capacity, factor, header[5], header[6],
         header[7]);
    const auto claimed = static_cast<int32_t>(header[10]);
    if (claimed <= 0) return true;
    if (value_kind_ == kind::kObject) return false;

    size_t at = 44;
    auto left = [&] { return buffer.size() - at; };
    auto take = [&](size_t n, std::string* out) {
      if (left() < n) return false;
      if (out) out->assign(buffer.begin() + static_cast<ptrdiff_t>(at), buffer.begin() + static_cast<ptrdiff_t>(at + n));
      at += n;
      return true;
    };
    auto number = [&](int width, uint64_t& out) {
      std::string bytes;
      if (!take(static_cast<size_t>(width), &bytes)) return false;
      out = 0;
      for (int i = 0; i < width; ++i) out |= uint64_t{static_cast<uint8_t>(bytes[i])} << (8 * i);
      return true;
    };
    // A text field: n, then n bytes holding a 0 byte; the text ends there.
    auto text = [&](std::string& out) {
      uint64_t n;
      if (!number(4, n) || n == 0 || !take(n, &out)) return false;
      const size_t zero = out.find('\0');
      if (zero == std::string::npos) return false;
      out.resize(zero);
      return true;
    };
    auto bytes = [&](std::string& out) {
      uint64_t ignored, n;
      return number(4, ignored) && number(4, n) && take(n, &out);
    };
    for (int32_t i = 0; i < claimed; ++i) {
      Key key;
      bool ok;
      switch (key_kind_) {
        case kind::kText: ok = text(key.run); break;
        case kind::kBytes: ok = bytes(key.run); break;
        case kind::kInt64: ok = number(8, key.integer); break;
        default: ok = number(4, key.integer);
      }
      if (!ok) return false;
      Value value;
      switch (value_kind_) {
        case kind::kText: ok = text(value.run); break;
        case kind::kBytes: ok = bytes(value.run); break;
        default: ok = number(IsEightByteKind(value_kind_) ? 8 : 4, value.bits);
      }
      if (!ok) return false;
      if (value_kind_ == kind::kInt16) value.bits &= 0xFFFF;
      if (IsRunKind(key_kind_) && key.run.empty()) continue;  // refused, as Set refuses it
      Insert(key, value, false, std::nullopt, limit);
    }
    return true;
  }

 private:
  size_t OrderIndexOf(EntryRef e) const {
    for (size_t i = 0; i < order_.size(); ++i) {
      if (order_[i] == e) return i;
    }
    return order_.size();
  }

  bool crc_;
  bool initialised_ = false;
  int32_t key_kind_ = 0;
  int32_t value_kind_ = 0;
  uint32_t value_tag_ = 0x80000301;
  float load_factor_ = 0;
  int32_t threshold_ = 0;
  uint32_t auto_shrink_ = 0, no_pool_ = 0, keep_order_ = 0;
  uint32_t longest_text_key_ = 0;
  EntryList entries_;
  // The chains that hold entries, by bucket (a table of 2^22 buckets holds
  // mostly empty ones).
  using Buckets = std::map<uint32_t, std::vector<EntryRef>>;
  Buckets buckets_;
  uint32_t bucket_count_ = 0;
  std::vector<EntryRef> order_;
  uint32_t cursor_bucket_ = 0;
  std::optional<EntryRef> cursor_entry_;
};

}  // namespace reference
