// Replies written the way people read them, one form per reply kind of the
// catalogue (host_catalogue.h), and replies printed back in the same form.
//
//   ok                  true | false
//   status              a number 0 to 255
//   int32, int64        a number
//   text                a text: "Nerevo host" (the reply is its bytes as hex)
//   rawText             a text, handed over as it is (not as hex)
//   sent                <number1> <number2> | none
//   upload              a text | none
//   idList              <id>; <id>; ...  (nothing: the empty list)
//   recordList          <record>; <record>; ...  (nothing: the empty list)
//   record              <record> | none
// A record is its fields in reply order (host_catalogue.h), separated by
// spaces, e.g. a friend list's <id> <text1>; a feed's empty text3 reads as
// "Unknown".
// none is the host's no: the single byte 00.
#pragma once

#include <string>
#include <vector>

#include "bridge/host_catalogue.h"
#include "simulated_host.h"
#include "words.h"

namespace hostsim {

// The reply `words` (split with separators on) stand for; false with a
// message that gives the form this function's reply takes.
bool EncodeReply(const HostFunction& function, const std::vector<Word>& words, ScriptedReply& reply,
                 std::string& error);

// The form a reply of `function` is written in, e.g. "<id> <text1>; ...".
std::string ReplyForm(const HostFunction& function);

// A reply as the plug-in will read it, in the form above when it is hex (a
// function the catalogue lacks, a reply that is not hex: as it is given).
std::string RenderReply(const HostFunction* function, const ScriptedReply& reply);

}  // namespace hostsim
