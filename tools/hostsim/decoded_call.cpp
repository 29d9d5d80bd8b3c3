#include "decoded_call.h"

#include <utility>

#include "base/closest_word.h"

namespace hostsim {

// The leading :: picks the catalogue's own function; without it this one would call itself without
// end.
const HostFunction* FindHostFunction(const std::string& name) { return ::FindHostFunction(name); }

// The items of a call of `function`; a function the catalogue lacks has one,
// the whole packet.
const Items& ItemsOf(const HostFunction* function) {
  static constexpr Items kWholePacket = {{WireKind::kBytesTail, "packet"}};
  return function ? function->items : kWholePacket;
}

std::vector<std::pair<std::string, WireKind>> ArgumentShape(const HostFunction* function) {
  std::vector<std::pair<std::string, WireKind>> shape;
  const Items& items = ItemsOf(function);
  for (int i = 0; i < items.count; ++i) shape.emplace_back(items.name[i], items.item[i]);
  return shape;
}

DecodedCall DecodeCall(const HostCall& call) {
  DecodedCall decoded;
  decoded.call = call;
  decoded.function = FindHostFunction(call.name);
  DecodedPacket packet = DecodePacket(ItemsOf(decoded.function), decoded.call.packet.data(),
                                      decoded.call.packet.size(), &ReadReferencedBytes);
  decoded.arguments = std::move(packet.arguments);
  decoded.left_over = packet.left_over;
  return decoded;
}

std::string RenderArguments(const DecodedCall& call) { return ::RenderArguments(call.arguments, call.left_over); }

bool ParseWanted(const HostFunction* function, const Word& word, Wanted& wanted, std::string& error) {
  const std::string name = function ? function->name : "this function";
  if (!word.pair()) {
    error = "expected field=value, not " + BareOrQuoted(word.text);
    return false;
  }
  std::string fields;
  std::vector<std::string> names;
  for (const auto& [field, kind] : ArgumentShape(function)) {
    fields += " " + field;
    names.push_back(field);
    if (field != word.name) continue;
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
  error = name + " has no argument " + word.name + DidYouMean(word.name, names) + "; its arguments:" +
          (fields.empty() ? " none" : fields);
  return false;
}

bool Matches(const DecodedCall& call, const std::vector<Wanted>& wanted, std::string* difference) {
  for (const Wanted& w : wanted) {
    for (const Argument& a : call.arguments) {
      if (a.name != w.name) continue;
      if (!SamePacketValue(a.value, w.value, w.contains)) {
        if (difference) {
          *difference = a.name + " is " + RenderPacketValue(a.value) + (w.contains ? ", without " : ", not ") +
                        RenderPacketValue(w.value);
        }
        return false;
      }
    }
  }
  return true;
}

}  // namespace hostsim
