// Event intake: each push handler decodes the host's hex text into its event
// record on the calling host thread and releases it.
#pragma once

#include <string_view>

void HandleFriendEventPush(std::string_view hex);
void HandleFriendMessagePush(std::string_view hex);
void HandleTempMessagePush(std::string_view hex);
void HandleChannelMessagePush(std::string_view hex);
void HandleGroupEventPush(std::string_view hex);
void HandleGroupMessagePush(std::string_view hex);
void HandleSelfEventPush(std::string_view hex);
