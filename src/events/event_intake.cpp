#include "events/event_intake.h"

#include "events/event_decoders.h"

namespace {

// The points of dispatch. The plug-in acts on no event yet: each code the host
// sends is told apart here and then, like every other value, falls through to
// the record's release.

void DispatchGroupEvent(const GroupEvent& event) {
  switch (event.eventType) {
    case 3000: case 3001: case 3002: case 3014: case 3003: case 3004: case 3005: case 3006:
    case 3007: case 3008: case 3010: case 3011: case 3012: case 3013: case 3015:
    default:
      break;
  }
}

void DispatchFriendEvent(const FriendEvent& event) {
  switch (event.eventType) {
    case 2000: case 2005: case 2001: case 2002: case 2003: case 2004:
    default:
      break;
  }
}

void DispatchSelfEvent(const SelfEvent& event) {
  switch (event.eventType) {
    case 0: case 1:
    default:
      break;
  }
}

void DispatchTempMessage(const TempMessageEvent& event) {
  switch (event.inner.kind) {
    case 2:
    default:
      break;
  }
}

}  // namespace

// Each record lives only for its handler and is released on return.

void HandleFriendEventPush(std::string_view hex) { DispatchFriendEvent(DecodeFriendEvent(hex.data(), hex.size())); }

void HandleFriendMessagePush(std::string_view hex) { (void)DecodeFriendMessage(hex.data(), hex.size()); }

void HandleTempMessagePush(std::string_view hex) { DispatchTempMessage(DecodeTempMessage(hex.data(), hex.size())); }

// Channel messages are not decoded.
void HandleChannelMessagePush(std::string_view) {}

void HandleGroupEventPush(std::string_view hex) { DispatchGroupEvent(DecodeGroupEvent(hex.data(), hex.size())); }

void HandleGroupMessagePush(std::string_view hex) { (void)DecodeGroupMessage(hex.data(), hex.size()); }

void HandleSelfEventPush(std::string_view hex) { DispatchSelfEvent(DecodeSelfEvent(hex.data(), hex.size())); }
