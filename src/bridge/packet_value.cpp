#include "bridge/packet_value.h"

#include <cstdio>

#include "base/gbk_text.h"
#include "bridge/hex_text.h"
#include "bridge/host_api_records.h"
#include "bridge/host_catalogue.h"
#include "bridge/packet_reader.h"
#include "bridge/packet_writer.h"

namespace {

std::string RenderBytes(const ByteBuffer& bytes) {
  constexpr size_t kShown = 32;
  std::string out = "<";
  if (bytes.size() <= kShown) return out + BytesToHexText(bytes) + ">";
  return out + BytesToHexText(bytes.data(), kShown) + " ... (" + std::to_string(bytes.size()) + " bytes)>";
}

// The bits an integer of `kind` carries on the wire.
uint64_t WireBits(WireKind kind, int64_t n) {
  const auto u = static_cast<uint64_t>(n);
  switch (kind) {
    case WireKind::kI16: return u & 0xFFFF;
    case WireKind::kI32: return u & 0xFFFFFFFF;
    case WireKind::kBool8: return u & 0xFF;
    default: return u;
  }
}

}  // namespace

PacketValue ReadPacketValue(PacketReader& r, WireKind kind, const MemRefSource& memref) {
  PacketValue v;
  v.kind = kind;
  const auto counted = [&](int64_t unit, int64_t& n) {
    if (!r.Has(4)) return false;
    n = r.ReadI32();
    return n >= 0 && r.Has(n * unit);
  };
  int64_t n = 0;
  switch (kind) {
    case WireKind::kI16:
      if ((v.present = r.Has(2))) v.number = r.ReadI16();
      break;
    case WireKind::kI32:
      if ((v.present = r.Has(4))) v.number = r.ReadI32();
      break;
    case WireKind::kI64:
      if ((v.present = r.Has(8))) v.number = r.ReadI64();
      break;
    case WireKind::kBool8:
      if ((v.present = r.Has(1))) v.number = r.ReadU8();
      break;
    case WireKind::kText32:
    case WireKind::kBytes32:
      if ((v.present = counted(1, n))) {
        v.bytes = r.ReadBytes(n);
        if (kind == WireKind::kText32) v.text.assign(v.bytes.begin(), v.bytes.end()), v.bytes.clear();
      }
      break;
    case WireKind::kTextTail:
    case WireKind::kBytesTail:
      v.present = true;
      v.bytes = r.ReadRest();
      r.Skip(r.Remaining());
      if (kind == WireKind::kTextTail) v.text.assign(v.bytes.begin(), v.bytes.end()), v.bytes.clear();
      break;
    case WireKind::kMemRef:
      if ((v.present = r.Has(8))) {
        v.address = static_cast<uint32_t>(r.ReadI32());
        v.count = r.ReadI32();
        v.readable = v.count == 0 || (v.count > 0 && memref && memref(v.address, v.count, v.bytes));
        if (!v.readable) v.bytes.clear();
      }
      break;
    case WireKind::kI64List:
      if ((v.present = counted(8, n))) {
        for (int64_t i = 0; i < n; ++i) v.ids.push_back(r.ReadI64());
      }
      break;
    case WireKind::kCollection:
      if ((v.present = counted(12, n))) {
        for (int64_t i = 0; i < n; ++i) {
          const int64_t id = r.ReadI64();
          v.payments.emplace_back(id, r.ReadI32());
        }
      }
      break;
  }
  return v;
}

void WritePacketValue(PacketWriter& w, const PacketValue& v) {
  switch (v.kind) {
    case WireKind::kI16: w.WriteU16(static_cast<uint16_t>(v.number)); break;
    case WireKind::kI32: w.WriteI32(static_cast<int32_t>(v.number)); break;
    case WireKind::kI64: w.WriteI64(v.number); break;
    case WireKind::kBool8: w.WriteU8(static_cast<uint32_t>(v.number)); break;
    case WireKind::kText32: w.WriteText32(v.text); break;
    case WireKind::kTextTail: w.WriteTextTail(v.text); break;
    case WireKind::kBytes32: w.WriteBytes32(v.bytes); break;
    case WireKind::kBytesTail: w.WriteBytes(v.bytes); break;
    case WireKind::kI64List: w.WriteI64List(v.ids); break;
    case WireKind::kCollection:
      w.WriteI32(static_cast<int32_t>(v.payments.size()));
      for (const auto& [id, amount] : v.payments) {
        w.WriteI64(id);
        w.WriteI32(amount);
      }
      break;
    case WireKind::kMemRef: break;
  }
}

std::string QuotedText(std::string_view text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    const size_t n = GbkCharLength(text, at);
    const auto c = static_cast<unsigned char>(text[at]);
    if (n == 2) {
      out.append(text.substr(at, 2));
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
    at += n;
  }
  return out + "\"";
}

std::string RenderPacketValue(const PacketValue& v) {
  if (!v.present) return "?";
  switch (v.kind) {
    case WireKind::kI16:
    case WireKind::kI32:
    case WireKind::kI64: return std::to_string(v.number);
    case WireKind::kBool8: return v.number == 1 ? "true" : v.number == 0 ? "false" : std::to_string(v.number);
    case WireKind::kText32:
    case WireKind::kTextTail: return QuotedText(v.text);
    case WireKind::kBytes32:
    case WireKind::kBytesTail: return RenderBytes(v.bytes);
    case WireKind::kMemRef: {
      if (v.readable) return RenderBytes(v.bytes);
      char text[64];
      snprintf(text, sizeof text, "<unreadable: %ld bytes at 0x%08lX>", static_cast<long>(v.count),
               static_cast<unsigned long>(v.address));
      return text;
    }
    case WireKind::kI64List: {
      std::string out = "[";
      for (size_t i = 0; i < v.ids.size(); ++i) {
        if (i) out += ",";
        out += std::to_string(v.ids[i]);
      }
      return out + "]";
    }
    case WireKind::kCollection: {
      std::string out = "[";
      for (size_t i = 0; i < v.payments.size(); ++i) {
        if (i) out += ",";
        out += std::to_string(v.payments[i].first) + ":" + HundredthsText(v.payments[i].second);
      }
      return out + "]";
    }
  }
  return "?";
}

bool SamePacketValue(const PacketValue& seen, const PacketValue& wanted, bool contains) {
  if (!seen.present) return false;
  switch (seen.kind) {
    case WireKind::kI16:
    case WireKind::kI32:
    case WireKind::kI64:
    case WireKind::kBool8: return WireBits(seen.kind, seen.number) == WireBits(seen.kind, wanted.number);
    case WireKind::kText32:
    case WireKind::kTextTail:
      return contains ? FindGbk(seen.text, wanted.text, 0, false) != std::string::npos : seen.text == wanted.text;
    case WireKind::kBytes32:
    case WireKind::kBytesTail:
    case WireKind::kMemRef: return seen.readable && seen.bytes == wanted.bytes;
    case WireKind::kI64List: return seen.ids == wanted.ids;
    case WireKind::kCollection: return seen.payments == wanted.payments;
  }
  return false;
}

DecodedPacket DecodePacket(const Items& items, const uint8_t* packet, size_t size, const MemRefSource& memref) {
  DecodedPacket decoded;
  PacketReader reader;
  reader.Attach(packet, static_cast<int32_t>(size));
  bool whole = true;  // after an item the packet cannot hold, the rest is not read
  for (int i = 0; i < items.count; ++i) {
    PacketValue value;
    value.kind = items.item[i];
    if (whole) value = ReadPacketValue(reader, items.item[i], memref);
    whole = whole && value.present;
    decoded.arguments.push_back({items.name[i], std::move(value)});
  }
  decoded.left_over = whole && reader.Remaining() > 0 ? reader.Remaining() : 0;
  return decoded;
}

std::string RenderArguments(const std::vector<NamedValue>& arguments, int64_t left_over) {
  std::string out;
  bool short_packet = false;
  for (const NamedValue& a : arguments) {
    out += (out.empty() ? "" : " ") + a.name + "=" + RenderPacketValue(a.value);
    short_packet = short_packet || !a.value.present;
  }
  if (short_packet) out += " (the packet ends early)";
  if (left_over > 0) out += " (+" + std::to_string(left_over) + " bytes left over)";
  return out;
}
