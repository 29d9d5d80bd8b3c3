// The table against a model (std::unordered_map plus an order list) under a
// few thousand random operations, for every key kind, with and without
// keep-order and the pool, in both hash forms; the whole table is compared
// after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "table/hash_table.h"
#include "table_test_support.h"

namespace {

using table_test::HashForm;
using table_test::ScopedHashForm;

// With 160 indices, 3000 random steps meet present keys often. The number also stays below 256, so
// the first byte of each binary key, i cast to uint8_t, is unique.
constexpr int kKeySpace = 160;

std::string Numbered(const char* prefix, int n) { return std::string(prefix).append(std::to_string(n)); }

// Turns an index into a key for the table and into the string under which the model stores it. The
// key and its string must come from the same expression for each kind, otherwise the model and the
// table would drift apart without either being wrong.
struct Keys {
  explicit Keys(int32_t kind) : kind(kind) {
    for (int i = 0; i < kKeySpace; ++i) {
      texts.push_back(i % 7 == 0 ? Numbered("名", i) : Numbered("key-", i * 31));
      // Zero bytes inside and at the end show that the length, not a terminator, ends a binary
      // key. The third byte wraps: index 40 gives 280, stored as 24.
      buffers.push_back(ByteBuffer{static_cast<uint8_t>(i), 0, static_cast<uint8_t>(i * 7), 0});
    }
  }
  TableKey Key(int i) const {
    switch (kind) {
      // Multiplying by an odd number modulo 2^32 maps distinct indices to distinct keys, and the
      // cast makes some negative: index 1 gives -1640531535.
      case 3: return TableKey(static_cast<int32_t>(static_cast<uint32_t>(i) * 2654435761u));
      // Both halves of the key depend on the index: index 1 gives 2^35 + 1 = 34359738369, so a key
      // cut to 32 bits would not read back equal.
      case 4: return TableKey((int64_t{i} << 35) | i);
      case 10: return TableKey(texts[i]);
      default: return TableKey(buffers[i]);
    }
  }
  std::string Repr(int i) const {
    switch (kind) {
      case 3: return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(i) * 2654435761u));
      case 4: return std::to_string((int64_t{i} << 35) | i);
      case 10: return texts[i];
      default: return std::string(buffers[i].begin(), buffers[i].end());
    }
  }
  // Reads a key that the table handed out. The result must match the index form of Repr exactly,
  // since Compare looks for it among the model's strings.
  std::string Repr(const TaggedValue& key) const {
    switch (kind) {
      case 3: return std::to_string(key.AsInt32());
      case 4: return std::to_string(key.AsInt64());
      case 10: return key.text();
      default: return std::string(key.bytes().begin(), key.bytes().end());
    }
  }
  int32_t kind;
  std::vector<std::string> texts;
  std::vector<ByteBuffer> buffers;
};

struct Config {
  int32_t key_kind;
  int32_t value_kind;  // 3 or 10
  bool keep_order;
  bool no_pool;
  HashForm form;
};

std::string ValueRepr(int32_t value_kind, const TaggedValue& v) {
  return value_kind == 10 ? v.text() : std::to_string(v.AsInt32());
}

class Model {
 public:
  std::unordered_map<std::string, std::string> values;
  std::vector<std::string> order;

  // Gives order.size() for a key that is absent, which is not a valid index to erase; the callers
  // ask only for keys that are present.
  size_t IndexOf(const std::string& key) const {
    return static_cast<size_t>(std::find(order.begin(), order.end(), key) - order.begin());
  }
};

void Compare(const HashTable& table, const Model& model, const Keys& keys, const Config& c) {
  ASSERT_EQ(table.Count(), static_cast<int32_t>(model.values.size()));
  const uint32_t buckets = table.BucketCount();
  // A power of two shares no bit with its predecessor: 32 & 31 is 0, while 48 & 47 is 32. The
  // lower bound is the bucket count the table was set up with, so shrinking must stop there.
  ASSERT_TRUE(buckets >= 16 && (buckets & (buckets - 1)) == 0);
  TableList key_list, value_list;
  ASSERT_EQ(table.Keys(key_list), table.Count());
  ASSERT_EQ(table.Values(value_list), table.Count());
  std::unordered_map<std::string, std::string> seen;
  for (size_t i = 0; i < key_list.size(); ++i) {
    const std::string key = keys.Repr(key_list[i]);
    if (c.keep_order) {
      ASSERT_EQ(key, model.order[i]) << i;
    }
    // Pairs the two lists by index, so keys and values have to come out in the same order even
    // without keep-order. emplace reports false when a key is listed twice.
    ASSERT_TRUE(seen.emplace(key, ValueRepr(c.value_kind, value_list[i])).second) << "duplicate key";
  }
  ASSERT_EQ(seen, model.values);
}

class HashTableModel : public ::testing::TestWithParam<Config> {};

TEST_P(HashTableModel, AgreesWithTheModelAfterEveryStep) {
  const Config c = GetParam();
  // Must stand before the table is set up, because the hash form is taken from the features in
  // force at that moment.
  ScopedHashForm scope(c.form);
  const Keys keys(c.key_kind);
  HashTable table;
  ASSERT_TRUE(table.Init(c.key_kind, c.value_kind, 16, 0.75f, 1, c.no_pool, c.keep_order));
  Model model;
  // The seed depends on the configuration alone, so a failing step recurs on the next run. Kind 10
  // with keep-order, no pool and CRC gives 10000 + 10 + 1 + 100 = 10111.
  std::mt19937 random(c.key_kind * 1000 + c.keep_order * 10 + c.no_pool + (c.form == HashForm::kCrc) * 100);
  auto value_of = [&](int v) {
    return c.value_kind == 10 ? (v % 5 == 0 ? std::string() : Numbered("v", v)) : std::to_string(v);
  };
  for (int step = 0; step < 3000; ++step) {
    // Phases fill the table and empty it again, so that it grows and shrinks.
    const bool filling = (step / 400) % 2 == 0;
    const int i = static_cast<int>(random() % kKeySpace);
    const std::string key = keys.Repr(i);
    const bool present = model.values.count(key) != 0;
    const int v = static_cast<int>(random() % 100000);
    const std::string text_value = value_of(v);
    const TableValue value = c.value_kind == 10 ? TableValue(text_value) : TableValue(v);
    // Of ten draws, Set gets six while filling and three while emptying. SetAt gets draws 3 and 4
    // with keep-order, in emptying phases only, because filling claims them first. Without
    // keep-order those two draws remove instead.
    const int op = static_cast<int>(random() % 10);
    if (op < 3 || (filling && op < 6)) {
      const bool keep = random() % 4 == 0;
      const SetResult result = table.Set(keys.Key(i), value, keep);
      ASSERT_EQ(result, present ? (keep ? SetResult::kKept : SetResult::kReplaced) : SetResult::kAdded) << step;
      // Replacing through Set leaves a key at its place in the order; just a new key goes to the
      // end.
      if (!present) model.order.push_back(key);
      if (!(present && keep)) model.values[key] = value_of(v);
    } else if (op < 5 && c.keep_order) {
      const bool keep = random() % 4 == 0;
      const int32_t position = static_cast<int32_t>(random() % (model.order.size() + 3));
      const SetResult result = table.SetAt(keys.Key(i), value, position, keep);
      ASSERT_EQ(result, present ? (keep ? SetResult::kKept : SetResult::kReplaced) : SetResult::kAdded) << step;
      if (!(present && keep)) {
        // Positions count from 1. Position 0 wraps to 4294967295 here, and the clamp to the list's
        // size below turns that into an append, as it does for positions past the end.
        const uint32_t p = static_cast<uint32_t>(position) - 1;
        if (present) {
          // The key is taken out before the clamp is computed. Moving a to position 3 in a, b, c
          // leaves b, c, then inserts at index 2 and gives b, c, a.
          model.order.erase(model.order.begin() + model.IndexOf(key));
          model.order.insert(model.order.begin() + std::min<size_t>(p, model.order.size()), key);
        } else {
          model.order.insert(model.order.begin() + std::min<size_t>(p, model.order.size()), key);
        }
        model.values[key] = value_of(v);
      }
    } else if (op < 8) {
      ASSERT_EQ(table.Remove(keys.Key(i)), present) << step;
      if (present) {
        model.values.erase(key);
        model.order.erase(model.order.begin() + model.IndexOf(key));
      }
    } else {
      bool found = false;
      const TaggedValue got = table.Get(keys.Key(i), found);
      ASSERT_EQ(found, present);
      ASSERT_EQ(table.Contains(keys.Key(i)), present);
      if (present) {
        ASSERT_EQ(ValueRepr(c.value_kind, got), model.values[key]);
      }
      const int32_t position = table.PositionOf(keys.Key(i));
      ASSERT_EQ(position, c.keep_order && present ? static_cast<int32_t>(model.IndexOf(key)) + 1 : 0);
    }
    Compare(table, model, keys, c);
    // A fatal assertion inside Compare returns from Compare alone, so without this check the loop
    // would go on with a table already known to differ.
    if (HasFatalFailure()) return;
  }
  // The binary form carries the same table.
  HashTable loaded;
  ASSERT_TRUE(loaded.Load(*table.Serialize()));
  Compare(loaded, model, keys, c);
}

// Four key kinds, two orders, two pool settings and two hash forms make 32 configurations. Text
// and binary keys carry text values, integer keys carry 32-bit values.
std::vector<Config> AllConfigs() {
  std::vector<Config> out;
  for (int32_t key_kind : {3, 4, 10, 11}) {
    for (bool keep_order : {false, true}) {
      for (bool no_pool : {false, true}) {
        for (HashForm form : {HashForm::kCrc, HashForm::kMultiply}) {
          out.push_back({key_kind, key_kind >= 10 ? 10 : 3, keep_order, no_pool, form});
        }
      }
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, HashTableModel, ::testing::ValuesIn(AllConfigs()),
                         [](const ::testing::TestParamInfo<Config>& info) {
                           const Config& c = info.param;
                           // The parts make a unique name of letters and digits, as the test
                           // framework requires, for example Key10OrderedNoPoolCrc.
                           return "Key" + std::to_string(c.key_kind) + (c.keep_order ? "Ordered" : "") +
                                  (c.no_pool ? "NoPool" : "Pool") + Name(c.form);
                         });

}  // namespace
