/*
 * Turns a raw packet into named, typed arguments, and checks those against what a scenario wants.
 * ArgumentShape is the common ground: decoding reads the values in its order, and ParseWanted
 * takes the allowed names and kinds from it, so both sides agree on them. Matches then compares
 * the two by name.
 */
#include "decoded_call.h"

#include "bridge/packet_reader.h"

namespace hostsim {

// The leading :: picks the catalogue's own function; without it this one would call itself without
// end.
const HostFunction* FindHostFunction(const std::string& name) { return ::FindHostFunction(name); }

std::vector<std::pair<std::string, ValueKind>> ArgumentShape(const HostFunction* function) {
  std::vector<std::pair<std::string, ValueKind>> shape;
  if (!function) {
    shape.emplace_back("packet", ValueKind::kPacket);
    return shape;
  }
  for (int i = 0; i < function->items.count; ++i) {
    shape.emplace_back(function->items.name[i], KindOfItem(function->items.item[i]));
  }
  return shape;
}

DecodedCall DecodeCall(const HostCall& call) {
  DecodedCall decoded;
  decoded.call = call;
  decoded.function = FindHostFunction(call.name);
  PacketReader reader;
  reader.AttachBytes(decoded.call.packet);
  bool whole = true;  // after an item the packet cannot hold, the rest is not read
  for (const auto& [name, kind] : ArgumentShape(decoded.function)) {
    Value value;
    // Set before reading, so that an item that is not read still carries its kind.
    value.kind = kind;
    if (whole) value = ReadValue(reader, kind);
    whole = whole && value.present;
    decoded.arguments.push_back({name, value});
  }
  // Counted only when every item was read; after a short packet the reader's position says nothing
  // about surplus bytes.
  decoded.left_over = whole && reader.Remaining() > 0 ? reader.Remaining() : 0;
  return decoded;
}

std::string RenderArguments(const DecodedCall& call) {
  std::string out;
  bool short_packet = false;
  for (const Argument& a : call.arguments) {
    out += (out.empty() ? "" : " ") + a.name + "=" + RenderValue(a.value);
    short_packet = short_packet || !a.value.present;
  }
  if (short_packet) out += " (the packet ends early)";
  if (call.left_over > 0) out += " (+" + std::to_string(call.left_over) + " bytes left over)";
  return out;
}

bool ParseWanted(const HostFunction* function, const Word& word, Wanted& wanted, std::string& error) {
  const std::string name = function ? function->name : "this function";
  if (!word.pair()) {
    error = "expected field=value, not " + BareOrQuoted(word.text);
    return false;
  }
  std::string fields;
  for (const auto& [field, kind] : ArgumentShape(function)) {
    // Collected while searching, so that when no name fits, the message below can list them all.
    fields += " " + field;
    if (field != word.name) continue;
    // A part can only be looked for in a text, so number~=1 is refused here, before the value is
    // parsed.
    if (word.contains && !IsTextKind(kind)) {
      error = word.name + "~= is for texts; " + word.name + " is a " + KindName(kind);
      return false;
    }
    wanted.name = word.name;
    wanted.contains = word.contains;
    wanted.written = word.name + (word.contains ? "~=" : "=") + BareOrQuoted(word.text);
    if (!ParseValue(kind, word, wanted.value, error)) {
      error = word.name + ": " + error;
      return false;
    }
    return true;
  }
  error = name + " has no argument " + word.name + "; its arguments:" + (fields.empty() ? " none" : fields);
  return false;
}

// The function itself is not compared, and a wanted name the call lacks is passed over. The wanted
// list must therefore have been parsed for the function of this call. An empty list matches.
bool Matches(const DecodedCall& call, const std::vector<Wanted>& wanted, std::string* difference) {
  for (const Wanted& w : wanted) {
    for (const Argument& a : call.arguments) {
      if (a.name != w.name) continue;
      if (!SameValue(a.value, w.value, w.contains)) {
        if (difference) {
          *difference = a.name + " is " + RenderValue(a.value) + (w.contains ? ", without " : ", not ") +
                        RenderValue(w.value);
        }
        return false;
      }
    }
  }
  return true;
}

}  // namespace hostsim
