#include "push_layouts.h"

#include <utility>

#include "events/push_packet.h"
#include "values.h"

namespace hostsim {

const PushKind* FindPushKind(std::string_view step) {
  for (const PushKind& kind : kPushKinds) {
    if (step == kind.step) return &kind;
  }
  return nullptr;
}

bool EncodePush(const PushKind& kind, const std::vector<Word>& words, ByteBuffer& packet, std::string& shown,
                std::string& error) {
  PushPacket push(kind.fields, kind.step);
  for (const Word& word : words) {
    if (!word.pair() || word.contains) {  // name~=value names no field either
      error = (word.pair() ? "no field " + word.name : "expected field=value, not " + word.text) + push.FieldList();
      return false;
    }
    const int at = push.Find(word.name, error);
    if (at < 0) return false;
    PacketValue value;
    if (!ParseValue(push.KindAt(at), word, value, error)) {
      error = word.name + ": " + error;
      return false;
    }
    push.Give(at, std::move(value));
  }
  packet = push.Packet();
  shown = push.Shown();
  return true;
}

}  // namespace hostsim
