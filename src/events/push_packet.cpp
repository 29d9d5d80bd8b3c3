#include "events/push_packet.h"

#include <utility>

#include "base/closest_word.h"
#include "bridge/packet_writer.h"

PushPacket::PushPacket(std::span<const EventFieldInfo> fields, std::string owner)
    : fields_(fields), owner_(std::move(owner)), values_(fields.size()) {
  for (size_t i = 0; i < fields.size(); ++i) values_[i].kind = fields[i].wire;
}

std::string PushPacket::FieldList() const { return "; the fields of " + owner_ + ": " + EventFieldNames(fields_); }

int PushPacket::Find(std::string_view name, std::string& error) const {
  const int at = FindEventField(fields_, name);
  if (at < 0) {
    std::vector<std::string> known;
    for (const EventFieldInfo& f : fields_) {
      known.emplace_back(f.name);
      if (f.alias) known.emplace_back(f.alias);
    }
    error = "no field " + std::string(name) + DidYouMean(name, known) + FieldList();
  } else if (values_[at].present) {
    error = std::string(name) + " is given twice";
    return -1;
  }
  return at;
}

void PushPacket::Give(int at, PacketValue value) {
  values_[at] = std::move(value);
  values_[at].kind = fields_[at].wire;
  values_[at].present = true;
}

ByteBuffer PushPacket::Packet() const {
  PacketWriter writer;
  writer.Reset();
  for (const PacketValue& v : values_) WritePacketValue(writer, v);
  return writer.GetPacket();
}

std::string PushPacket::Shown() const {
  std::string shown;
  for (size_t i = 0; i < values_.size(); ++i) {
    if (!values_[i].present) continue;
    const EventFieldInfo& f = fields_[i];
    shown += std::string(shown.empty() ? "" : " ") + (f.alias ? f.alias : f.name) + "=" + RenderPacketValue(values_[i]);
  }
  return shown;
}
