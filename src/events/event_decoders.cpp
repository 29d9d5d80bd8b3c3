#include "events/event_decoders.h"

#include <limits>
#include <string_view>
#include <utility>

#include "bridge/hex_text.h"
#include "bridge/packet_cursor.h"
#include "bridge/packet_reader.h"
#include "events/event_layouts.h"
#include "events/event_push_list.h"

namespace {

// Field I of the record's table, read at the cursor into its member.
template <typename Record, size_t I>
[[gnu::always_inline]] inline void ReadField(PacketCursor& r, Record& e) {
  constexpr const auto& f = std::get<I>(EventLayout<Record>::fields);
  auto& held = f.In(e);
  using Field = std::remove_cvref_t<decltype(f)>;
  if constexpr (Field::wire == WireKind::kI16) {
    held = r.ReadI16();
  } else if constexpr (Field::wire == WireKind::kI32) {
    held = r.ReadI32();  // into a 64-bit member: sign-extended
  } else if constexpr (Field::wire == WireKind::kI64) {
    held = r.ReadI64();
  } else {
    r.ReadText32(held.GbkBytes());  // into the block the text has
  }
}

// The fields in the table's order, one straight run of reads, inlined into
// each decoder; every member of the record is written.
template <typename Record>
[[gnu::always_inline]] inline void ReadFields(PacketCursor& r, Record& e) {
  [&]<size_t... I>(std::index_sequence<I...>) {
    (ReadField<Record, I>(r, e), ...);
  }(std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(EventLayout<Record>::fields)>>>());
}

// Each push's bytes go into a reader of its own; if no block can be had the
// reader stays empty and the record all zeros.
template <typename Record>
[[gnu::always_inline]] inline Record Decode(const char* hex, size_t size) {
  PacketReader r;
  r.LoadHex(std::string_view(hex, size));
  PacketCursor fields(r.CurrentAddress(), static_cast<size_t>(r.Remaining()));
  Record e;
  ReadFields(fields, e);
  return e;
}

}  // namespace

template <typename Record>
Record DecodeEvent(const char* hex, size_t size) {
  return Decode<Record>(hex, size);
}
template <typename Record>
Record DecodeEvent(const GbkText& hex) {
  return Decode<Record>(hex.data(), hex.size());
}

template <typename Record>
const Record& DecodeInto(std::string_view hex, PushScratch& scratch) {
  const size_t bound = HexBytesBound(hex.size());
  const uint8_t* block = nullptr;
  size_t count = 0;
  if (bound > 0) {
    uint8_t* const into = scratch.Block(bound);
    count = HexTextToBytes(hex, into);
    block = into;
    // Longer than a reader's counts go: what a reader of its own would not
    // have loaded either.
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max())) count = 0;
  }
  PacketCursor fields(block, count);
  Record& e = scratch.Get<Record>();
  ReadFields(fields, e);
  return e;
}

#define NEREVO_RECORD_DECODER(ordinal, Name, entry, Record)   \
  template Record DecodeEvent<Record>(const char*, size_t); \
  template Record DecodeEvent<Record>(const GbkText&);      \
  template const Record& DecodeInto<Record>(std::string_view, PushScratch&);
#define NEREVO_PACKET_DECODER(ordinal, Name, entry)
NEREVO_EVENT_PUSHES(NEREVO_RECORD_DECODER, NEREVO_PACKET_DECODER)
