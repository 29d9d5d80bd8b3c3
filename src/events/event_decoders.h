// Decoding of the host's event pushes: hex text in, event record out.
//
// Never fails: text that is empty or not hex is an empty packet, a packet
// that ends early leaves the later fields 0 and empty, and a text32 count that
// is negative or larger than what remains gives the empty text, with the next
// field read from the byte after the count.
#pragma once

#include "base/bytes.h"
#include "events/event_records.h"

FriendMessageEvent DecodeFriendMessage(const GbkText& hex);
GroupMessageEvent DecodeGroupMessage(const GbkText& hex);
TempMessageEvent DecodeTempMessage(const GbkText& hex);
GroupEvent DecodeGroupEvent(const GbkText& hex);
FriendEvent DecodeFriendEvent(const GbkText& hex);
SelfEvent DecodeSelfEvent(const GbkText& hex);
