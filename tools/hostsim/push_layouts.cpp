/*
 * Turns the field=value words of a push step into packet bytes. FindPushKind picks the kind by its
 * step name; EncodePush fills one slot for each field of that kind, then writes the slots in wire
 * order, whatever order the words came in.
 */
#include "push_layouts.h"

#include "bridge/packet_writer.h"

namespace hostsim {

const PushKind* FindPushKind(std::string_view step) {
  for (const PushKind& kind : kPushKinds) {
    if (step == kind.step) return &kind;
  }
  return nullptr;
}

bool EncodePush(const PushKind& kind, const std::vector<Word>& words, ByteBuffer& packet, std::string& shown,
                std::string& error) {
  const size_t count = kind.fields.size();
  std::vector<Value> values(count);
  // Slots are typed up front so that a field left out is still written in its own wire type.
  for (size_t i = 0; i < count; ++i) values[i].kind = WireKind(kind.fields[i].wire);
  std::vector<bool> given(count, false);
  for (const Word& word : words) {
    const int at = FindEventField(kind.fields, word.name);
    if (!word.pair() || word.contains || at < 0) {
      const std::string what = word.pair() ? "no field " + word.name : "expected field=value, not " + word.text;
      error = what + "; the fields of " + kind.step + ": " + EventFieldNames(kind.fields);
      return false;
    }
    // Slots are marked by index, so giving one field under both its names counts as twice.
    if (given[at]) {
      error = word.name + " is given twice";
      return false;
    }
    if (!ParseValue(WireKind(kind.fields[at].wire), word, values[at], error)) {
      error = word.name + ": " + error;
      return false;
    }
    given[at] = true;
  }
  // `packet` and `shown` change only once every word has been accepted.
  PacketWriter writer;
  writer.Reset();
  shown.clear();
  for (size_t i = 0; i < count; ++i) {
    WriteValue(writer, values[i]);
    if (!given[i]) continue;
    const EventFieldInfo& f = kind.fields[i];
    shown += std::string(shown.empty() ? "" : " ") + (f.alias ? f.alias : f.name) + "=" + RenderValue(values[i]);
  }
  packet = writer.GetPacket();
  return true;
}

}  // namespace hostsim
