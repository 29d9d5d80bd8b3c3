// Decoding of the host's event pushes: hex text in, event record out.
//
// Never fails: text that is empty or not hex is an empty packet, a packet
// that ends early leaves the later fields 0 and empty, and a text32 count that
// is negative or larger than what remains gives the empty text, with the next
// field read from the byte after the count.
//
// The text is decoded once, straight into the reader's own block (inside the
// reader for the usual packet), and the record's texts are made from those
// bytes directly: a push with short texts allocates nothing.
#pragma once

#include <string_view>

#include "base/bytes.h"
#include "events/event_records.h"

FriendMessageEvent DecodeFriendMessage(std::string_view hex);
GroupMessageEvent DecodeGroupMessage(std::string_view hex);
TempMessageEvent DecodeTempMessage(std::string_view hex);
GroupEvent DecodeGroupEvent(std::string_view hex);
FriendEvent DecodeFriendEvent(std::string_view hex);
SelfEvent DecodeSelfEvent(std::string_view hex);
