#include "relogin/account_list.h"

#include <algorithm>
#include <string>

#include "base/bytes.h"
#include "base/gbk_text.h"
#include "relogin/settings_file.h"
#include "script/json_literal.h"
#include "win/wide_text.h"

namespace {

// The list is widened a slice at a time, the stop asked between slices.
constexpr size_t kSliceBytes = 1 << 20;

constexpr std::wstring_view kInfoName = L"\u9644\u52A0\u4FE1\u606F";  // 附加信息
constexpr wchar_t kMarker = 0x2400;

// Where the slice that starts at `at` (a character's first byte) ends: just
// after a byte below 0x40, which is never part of a two-byte character. A
// text without such a byte near the slice's end (no JSON, but a host may send
// it) is cut by stepping through its characters, so no slice grows unbounded.
size_t SliceEnd(std::string_view gbk, size_t at) {
  const size_t end = std::min(gbk.size(), at + kSliceBytes);
  const size_t look = std::min(gbk.size(), end + 64);
  for (size_t e = end; e <= look; ++e) {
    if (e == gbk.size() || static_cast<unsigned char>(gbk[e - 1]) < 0x40) return e;
  }
  size_t e = at;
  while (e < end) e += GbkCharLength(gbk, e);
  return e;
}

// GBK to UTF-16 in slices that end between whole characters.
bool Widen(std::string_view gbk, const std::function<bool()>& keep_going, std::wstring& wide) {
  wide.reserve(gbk.size());
  for (size_t at = 0; at < gbk.size();) {
    if (!keep_going()) return false;
    const size_t end = SliceEnd(gbk, at);
    wide += GbkToUtf16<wchar_t>(gbk.substr(at, end - at));
    at = end;
  }
  return true;
}

// A member name as the engine keeps it: escapes read (into `read`), cut at a
// U+0000. A name without escapes is a view into the text.
std::wstring_view MemberName(std::wstring_view written, std::wstring& read) {
  std::wstring_view name = written;
  if (written.find(L'\\') != std::wstring_view::npos) {
    read = JsonStringValue(written);
    name = read;
  }
  return name.substr(0, name.find(L'\0'));
}

// The names seen so far that are no account, each once: open addressing over
// entries that point into the list's text, or for a name whose escapes were
// read into one block of such names: a few blocks however many names (one
// heap block per name took seconds to free for millions of them).
class NameSet {
 public:
  explicit NameSet(std::wstring_view text) : text_(text) {}

  // Adds `name`, a view into the text when `in_text` (else kept in the
  // block); false when it was there already.
  bool Add(std::wstring_view name, bool in_text) {
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    const uint32_t hash = Hash(name);
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    for (; slots_[i] != 0; i = (i + 1) & mask) {
      const Entry& entry = entries_[slots_[i] - 1];
      if (entry.hash == hash && Text(entry) == name) return false;
    }
    Entry entry{in_text ? static_cast<size_t>(name.data() - text_.data()) : read_.size(), name.size(), in_text, hash};
    if (!in_text) read_.append(name);
    entries_.push_back(entry);
    slots_[i] = static_cast<uint32_t>(entries_.size());
    return true;
  }

 private:
  struct Entry {
    size_t at;
    size_t size : sizeof(size_t) * 8 - 1;  // a name is far shorter than the address space
    size_t in_text : 1;
    uint32_t hash;
  };

  static uint32_t Hash(std::wstring_view name) {
    uint32_t h = 2166136261u;
    for (const wchar_t c : name) h = (h ^ static_cast<uint16_t>(c)) * 16777619u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h;
  }
  std::wstring_view Text(const Entry& entry) const {
    return (entry.in_text ? text_ : std::wstring_view(read_)).substr(entry.at, entry.size);
  }
  void Grow() {
    slots_.assign(std::max<size_t>(1024, slots_.size() * 2), 0);
    const size_t mask = slots_.size() - 1;
    for (uint32_t e = 0; e < entries_.size(); ++e) {
      size_t i = entries_[e].hash & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = e + 1;
    }
  }

  std::wstring_view text_;
  std::wstring read_;  // the names whose escapes were read, one after another
  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;  // an entry's place + 1, or 0
};

// The account numbers seen so far, each to its place in the list: open
// addressing over the list itself, one block however many accounts.
class NumberIndex {
 public:
  explicit NumberIndex(const std::vector<ListedAccount>& accounts) : accounts_(accounts) {}

  // The place of `number`, or where it goes: an empty slot (0).
  uint32_t& Slot(int64_t number) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(number) & mask;; i = (i + 1) & mask) {
      const uint32_t s = slots_[i];
      if (s == 0 || accounts_[s - 1].number == number) return slots_[i];
    }
  }
  void Used() { ++used_; }

 private:
  static size_t Hash(int64_t number) {
    return static_cast<size_t>((static_cast<uint64_t>(number) * 0x9E3779B97F4A7C15ull) >> 32);
  }
  void Grow() {
    std::vector<uint32_t> old = std::move(slots_);
    slots_.assign(std::max<size_t>(1024, old.size() * 2), 0);
    const size_t mask = slots_.size() - 1;
    for (const uint32_t s : old) {
      if (s == 0) continue;
      size_t i = Hash(accounts_[s - 1].number) & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  const std::vector<ListedAccount>& accounts_;
  std::vector<uint32_t> slots_;
  size_t used_ = 0;
};

class ListBuilder : public JsonListener {
 public:
  // `text`: what is read, which outlives the builder.
  ListBuilder(std::wstring_view text, const std::function<bool(std::string_view)>& is_candidate,
              const std::function<bool()>& keep_going, std::vector<ListedAccount>& accounts)
      : is_candidate_(is_candidate), keep_going_(keep_going), accounts_(accounts), index_(accounts), others_(text) {}

  void Open(bool object) override {
    ++depth_;
    if (depth_ == 1) {
      root_is_object_ = object;
    } else if (depth_ == 2) {
      ValueOfAccount();
      account_is_object_ = object;
    } else if (depth_ == 3) {
      ValueOfInfo(false, {});
    }
  }
  void Close() override { --depth_; }
  void Name(std::wstring_view written) override {
    if (depth_ == 1 && root_is_object_) {
      current_ = Member(MemberName(written, read_name_), written.find(L'\\') == std::wstring_view::npos);
    } else if (depth_ == 2 && account_is_object_) {
      info_next_ = MemberName(written, read_name_) == kInfoName;
    }
  }
  void Scalar(bool string, std::wstring_view written) override {
    if (depth_ == 1) {
      ValueOfAccount();
    } else if (depth_ == 2) {
      ValueOfInfo(string, written);
    }
  }
  bool KeepGoing() override { return keep_going_(); }

 private:
  static constexpr size_t kNone = SIZE_MAX;

  // The account's value begins: it replaces any earlier one of that name.
  void ValueOfAccount() {
    account_is_object_ = false;
    info_next_ = false;
    if (current_ != kNone) accounts_[current_].candidate = false;
  }
  void ValueOfInfo(bool string, std::wstring_view written) {
    if (!info_next_) return;
    info_next_ = false;
    if (current_ == kNone) return;
    bool candidate = false;
    // No candidate text is longer than kLongestTuningValue bytes (the two
    // fixed ones are short). Every two UTF-16 units make at least one GBK
    // byte (a surrogate pair is one "?"), and a unit is written as at most 6
    // (an escape): a value written longer than the bound below is none, told
    // without copying and converting it whole, which no stop could interrupt.
    const bool escaped = written.find(L'\\') != std::wstring_view::npos;
    if (string && written.size() <= (escaped ? 6 : 1) * 2 * SettingsFile::kLongestTuningValue) {
      std::wstring info = escaped ? JsonStringValue(written) : std::wstring(written);
      std::replace(info.begin(), info.end(), kMarker, L'\\');
      candidate = is_candidate_(Utf16ToGbk(info));
    }
    accounts_[current_].candidate = candidate;
  }

  // The place of the member `name` in the list (added when new); kNone for a
  // name that is no account. `in_text`: `name` is a view into the text.
  size_t Member(std::wstring_view name, bool in_text) {
    const std::optional<int64_t> number = AccountNumber(name);
    if (!number) {
      if (others_.Add(name, in_text)) accounts_.push_back({});
      return kNone;
    }
    uint32_t& slot = index_.Slot(*number);
    if (slot == 0) {
      accounts_.push_back({*number, false});
      slot = static_cast<uint32_t>(accounts_.size());
      index_.Used();
    }
    return slot - 1;
  }

  const std::function<bool(std::string_view)>& is_candidate_;
  const std::function<bool()>& keep_going_;
  std::vector<ListedAccount>& accounts_;
  NumberIndex index_;
  NameSet others_;  // names that are no account, each listed once
  std::wstring read_name_;  // the last name whose escapes were read
  int depth_ = 0;
  bool root_is_object_ = false;
  bool account_is_object_ = false;
  bool info_next_ = false;  // the next value is the account's "附加信息"
  size_t current_ = kNone;  // the account whose value is being read
};

}  // namespace

std::optional<int64_t> AccountNumber(std::wstring_view name) {
  constexpr size_t kMostDigits = 19;  // 2^63 - 1 = 9223372036854775807
  if (name.empty() || name.size() > kMostDigits || name[0] == L'0') return std::nullopt;
  uint64_t number = 0;
  for (const wchar_t c : name) {
    if (c < L'0' || c > L'9') return std::nullopt;
    number = number * 10 + static_cast<uint64_t>(c - L'0');
  }
  if (number > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(number);
}

bool ReadAccountList(std::string_view json, const std::function<bool(std::string_view info)>& is_candidate,
                     const std::function<bool()>& keep_going, std::vector<ListedAccount>& accounts) {
  accounts.clear();
  std::wstring wide;
  if (!Widen(json, keep_going, wide)) return false;
  ListBuilder builder(wide, is_candidate, keep_going, accounts);
  const JsonRead read = ReadJson(wide, builder);
  if (read == JsonRead::kStopped) return false;
  if (read == JsonRead::kNotJson) accounts.clear();
  return true;
}
