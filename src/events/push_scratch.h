// PushScratch: the storage one push is decoded into, kept from one push to
// the next so that a push of a size seen before needs no fresh block and
// faults in no fresh page: a block for the packet's bytes (or for the channel
// push's copy of its text), one record of each kind whose texts keep their
// blocks, and the bytes of a push without a record (the channel message). A scratch serves one push at a
// time; the shell keeps a few (shell/push_storage.h) and trims each it takes
// back, so what stays is bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/bytes.h"
#include "events/event_push_list.h"
#include "events/event_records.h"

class PushScratch {
 public:
  PushScratch() = default;
  ~PushScratch();
  PushScratch(const PushScratch&) = delete;
  PushScratch& operator=(const PushScratch&) = delete;

  // The block, at least `size` bytes, its contents not kept; grown only when
  // smaller. Throws std::bad_alloc when no block can be had.
  uint8_t* Block(size_t size) { return size <= block_size_ && block_ != nullptr ? block_ : Grow(size); }
  // The record of that kind, to be written: its texts are counted again at
  // the next Trim.
  template <typename Record>
  Record& Get() {
    changed_ |= 1u << IndexOf<Record>();
    return std::get<Record>(records_);
  }
  ByteBuffer& PacketBytes() { return packet_; }  // a push without a record

  // The bytes held outside the object: the block and the texts' blocks.
  size_t HeldBytes() const;
  // Releases everything held when that comes to more than `most` bytes (so
  // one huge push leaves nothing behind). Counts only the texts of the
  // records taken since the last Trim: the others are as they were.
  void Trim(size_t most);

 private:
  uint8_t* Grow(size_t size);
  void ReleaseBlock();

  uint8_t* block_ = nullptr;
  size_t block_size_ = 0;
  // One of every record of the push list.
#define NEREVO_SCRATCH_RECORD(ordinal, Name, entry, Record) std::tuple<Record>(),
#define NEREVO_SCRATCH_PACKET(ordinal, Name, entry)
  using Records =
      decltype(std::tuple_cat(NEREVO_EVENT_PUSHES(NEREVO_SCRATCH_RECORD, NEREVO_SCRATCH_PACKET) std::tuple<>()));
#undef NEREVO_SCRATCH_RECORD
#undef NEREVO_SCRATCH_PACKET
  static constexpr size_t kRecords = std::tuple_size_v<Records>;
  template <typename Record>
  static constexpr size_t IndexOf() {
    return [&]<size_t... I>(std::index_sequence<I...>) {
      return ((std::is_same_v<Record, std::tuple_element_t<I, Records>> ? I : 0) + ...);
    }(std::make_index_sequence<kRecords>());
  }

  Records records_;
  ByteBuffer packet_;
  // The bytes of each record's text blocks when Trim last counted them, and
  // the records taken since (bit i: record i).
  size_t text_bytes_[kRecords] = {};
  uint32_t changed_ = 0;
};
