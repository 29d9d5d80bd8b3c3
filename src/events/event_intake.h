// Event intake: each push handler decodes the host's hex text into its event
// record on the calling host thread and releases it.
#pragma once

#include "base/bytes.h"

void HandleFriendEventPush(const GbkText& hex);
void HandleFriendMessagePush(const GbkText& hex);
void HandleTempMessagePush(const GbkText& hex);
void HandleChannelMessagePush(const GbkText& hex);
void HandleGroupEventPush(const GbkText& hex);
void HandleGroupMessagePush(const GbkText& hex);
void HandleSelfEventPush(const GbkText& hex);
