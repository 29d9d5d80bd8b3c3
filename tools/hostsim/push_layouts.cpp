#include "push_layouts.h"

#include "bridge/packet_writer.h"

namespace hostsim {

const PushKind* FindPushKind(std::string_view step) {
  for (const PushKind& kind : kPushKinds) {
    if (step == kind.step) return &kind;
  }
  return nullptr;
}

std::string PushFieldList(const PushKind& kind) {
  std::string out;
  for (int i = 0; i < kind.count; ++i) {
    const PushField& f = kind.fields[i];
    out += std::string(i ? " " : "") + f.name + (f.alias ? std::string(" (") + f.alias + ")" : "");
  }
  return out;
}

bool EncodePush(const PushKind& kind, const std::vector<Word>& words, ByteBuffer& packet, std::string& shown,
                std::string& error) {
  std::vector<Value> values(kind.count);
  for (int i = 0; i < kind.count; ++i) values[i].kind = kind.fields[i].wire;
  std::vector<bool> given(kind.count, false);
  for (const Word& word : words) {
    int at = -1;
    for (int i = 0; i < kind.count && at < 0; ++i) {
      const PushField& f = kind.fields[i];
      if (word.name == f.name || (f.alias && word.name == f.alias)) at = i;
    }
    if (!word.pair() || word.contains || at < 0) {
      const std::string what = word.pair() ? "no field " + word.name : "expected field=value, not " + word.text;
      error = what + "; the fields of " + kind.step + ": " + PushFieldList(kind);
      return false;
    }
    if (given[at]) {
      error = word.name + " is given twice";
      return false;
    }
    if (!ParseValue(kind.fields[at].wire, word, values[at], error)) {
      error = word.name + ": " + error;
      return false;
    }
    given[at] = true;
  }
  PacketWriter writer;
  writer.Reset();
  shown.clear();
  for (int i = 0; i < kind.count; ++i) {
    WriteValue(writer, values[i]);
    if (!given[i]) continue;
    const PushField& f = kind.fields[i];
    shown += std::string(shown.empty() ? "" : " ") + (f.alias ? f.alias : f.name) + "=" + RenderValue(values[i]);
  }
  packet = writer.GetPacket();
  return true;
}

}  // namespace hostsim
