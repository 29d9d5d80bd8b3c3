// PushScratch: the storage one push is decoded into, kept from one push to
// the next so that a push of a size seen before needs no fresh block and
// faults in no fresh page: a block for the packet's bytes (or for the channel
// push's copy of its text), one record of each kind whose texts keep their
// blocks, and the bytes of a channel message. A scratch serves one push at a
// time; the shell keeps a few (shell/push_storage.h) and trims each it takes
// back, so what stays is bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>

#include "base/bytes.h"
#include "events/event_records.h"

class PushScratch {
 public:
  PushScratch() = default;
  ~PushScratch();
  PushScratch(const PushScratch&) = delete;
  PushScratch& operator=(const PushScratch&) = delete;

  // The block, at least `size` bytes, its contents not kept; grown only when
  // smaller. Throws std::bad_alloc when no block can be had.
  uint8_t* Block(size_t size);
  template <typename Record>
  Record& Get() {
    return std::get<Record>(records_);
  }
  ByteBuffer& ChannelBytes() { return channel_; }

  // The bytes held outside the object: the block and the texts' blocks.
  size_t HeldBytes() const;
  // Releases everything held when that comes to more than `most` bytes (so
  // one huge push leaves nothing behind).
  void Trim(size_t most);

 private:
  void ReleaseBlock();

  uint8_t* block_ = nullptr;
  size_t block_size_ = 0;
  using Records =
      std::tuple<FriendEvent, FriendMessageEvent, TempMessageEvent, GroupEvent, GroupMessageEvent, SelfEvent>;
  Records records_;
  ByteBuffer channel_;
};
