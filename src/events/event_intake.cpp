#include "events/event_intake.h"

void HandleFriendEventPush(const GbkText&) {}
void HandleFriendMessagePush(const GbkText&) {}
void HandleTempMessagePush(const GbkText&) {}
void HandleChannelMessagePush(const GbkText&) {}
void HandleGroupEventPush(const GbkText&) {}
void HandleGroupMessagePush(const GbkText&) {}
void HandleSelfEventPush(const GbkText&) {}
