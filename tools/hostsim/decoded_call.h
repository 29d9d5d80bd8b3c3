// A host call as people read it: the function's name and its arguments,
// named and typed by its catalogue line (host_catalogue.h), e.g.
//   发送消息_群聊 account=10001 group=123 text="pong"
// and the matching of such calls against what a scenario expects.
//
// A function the catalogue does not know (one a scenario offers under a name
// of its own) has one argument, packet, the whole packet as bytes. A packet
// that ends inside an item gives ? for it and every item after it; bytes
// after the last item are counted as left over.
#pragma once

#include <string>
#include <vector>

#include "simulated_host.h"
#include "bridge/host_catalogue.h"
#include "values.h"

namespace hostsim {

// The catalogue line of a host function name, or null.
const HostFunction* FindHostFunction(const std::string& name);

using Argument = NamedValue;

struct DecodedCall {
  int number = 0;  // 1, 2, ... in the order the calls were made
  HostCall call;
  const HostFunction* function = nullptr;
  std::vector<Argument> arguments;
  int64_t left_over = 0;  // bytes after the last item
};

// Decodes while the call runs (from the host function or the call observer),
// so that the bytes a memref points at are read where they are.
DecodedCall DecodeCall(const HostCall& call);

// "account=10001 group=123 text="pong"", with a note on a packet that does not
// fit its items.
std::string RenderArguments(const DecodedCall& call);

// The argument names and kinds a call of `function` has (null: the packet).
std::vector<std::pair<std::string, WireKind>> ArgumentShape(const HostFunction* function);

// One field=value (or field~=value) of an expectation, checked against the
// function's arguments when it is written.
struct Wanted {
  std::string name;
  PacketValue value;
  bool contains = false;
  std::string written;  // as the scenario has it, for messages
};

// False with a message naming the field (and the function's fields) when the
// word is no argument of the function or its value does not fit.
bool ParseWanted(const HostFunction* function, const Word& word, Wanted& wanted, std::string& error);

// Whether the call has every wanted value; otherwise, in `difference`, the
// first that differs ("text is "PONG", not "pong"").
bool Matches(const DecodedCall& call, const std::vector<Wanted>& wanted, std::string* difference = nullptr);

}  // namespace hostsim
