#include "push_layouts.h"

#include <utility>

#include "events/push_packet.h"
#include "values.h"

namespace hostsim {

namespace {

// "PushGroupMessage" to "push-group-message".
std::string StepName(std::string_view function) {
  std::string step = "push";
  for (char c : function.substr(4)) {
    if (c >= 'A' && c <= 'Z') {
      step += '-';
      c = static_cast<char>(c - 'A' + 'a');
    }
    step += c;
  }
  return step;
}

}  // namespace

const std::vector<PushStep>& PushSteps() {
  static const std::vector<PushStep> steps = [] {
    std::vector<PushStep> list;
    for (const EventPush& push : kEventPushes) {
      list.push_back({StepName(push.function), push.entry + kPushEntryPrefix.size(), push.record, push.fields});
    }
    return list;
  }();
  return steps;
}

const PushStep* FindPushStep(std::string_view step) {
  for (const PushStep& kind : PushSteps()) {
    if (step == kind.step) return &kind;
  }
  return nullptr;
}

bool EncodePush(const PushStep& kind, const std::vector<Word>& words, ByteBuffer& packet, std::string& shown,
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
