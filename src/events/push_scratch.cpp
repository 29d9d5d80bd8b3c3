#include "events/push_scratch.h"

#include <new>
#include <utility>

#include "bridge/process_heap.h"
#include "events/event_layouts.h"

namespace {

// The heap block behind a text; none while it fits inside the object.
size_t TextBlock(const GbkText& text) { return text.capacity() > GbkText().capacity() ? text.capacity() + 1 : 0; }

// Calls `each` with every text member of the record.
template <typename Record, typename Each>
void ForEachText(Record& record, Each&& each) {
  std::apply(
      [&](const auto&... field) {
        (
            [&] {
              if constexpr (std::remove_cvref_t<decltype(field)>::wire == WireKind::kText32) each(field.In(record).GbkBytes());
            }(),
            ...);
      },
      EventLayout<Record>::fields);
}

template <typename Records, typename Each>
void ForEachRecordText(Records& records, Each&& each) {
  std::apply([&](auto&... record) { (ForEachText(record, each), ...); }, records);
}

template <typename Record>
size_t TextBytes(Record& record) {
  size_t bytes = 0;
  ForEachText(record, [&](const GbkText& text) { bytes += TextBlock(text); });
  return bytes;
}

}  // namespace

PushScratch::~PushScratch() { ReleaseBlock(); }

uint8_t* PushScratch::Grow(size_t size) {
  // Grown without keeping the contents: no copy, and the old pages go first.
  ReleaseBlock();
  block_ = static_cast<uint8_t*>(ProcessHeapAlloc(size == 0 ? 1 : size));
  if (block_ == nullptr) throw std::bad_alloc();
  block_size_ = size;
  return block_;
}

void PushScratch::ReleaseBlock() {
  ProcessHeapFree(block_);
  block_ = nullptr;
  block_size_ = 0;
}

size_t PushScratch::HeldBytes() const {
  size_t held = block_size_ + packet_.capacity();
  // The tables name members of non-const records; only read here.
  ForEachRecordText(const_cast<Records&>(records_), [&](const GbkText& text) { held += TextBlock(text); });
  return held;
}

void PushScratch::Trim(size_t most) {
  size_t held = block_size_ + packet_.capacity();
  [&]<size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          if (changed_ & (1u << I)) text_bytes_[I] = TextBytes(std::get<I>(records_));
          held += text_bytes_[I];
        }(),
        ...);
  }(std::make_index_sequence<kRecords>());
  changed_ = 0;
  if (held <= most) return;
  ReleaseBlock();
  ByteBuffer().swap(packet_);
  ForEachRecordText(records_, [](GbkText& text) { GbkText().swap(text); });
  for (size_t& bytes : text_bytes_) bytes = 0;
}
