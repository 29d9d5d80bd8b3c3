// The host's seven event pushes, one row each in the order of their exports:
// the one list that everything about the pushes is made from (the shell's
// PushKind and exports, the export tables, the delivery, the handlers, the
// decoders, the push table of event_pushes.h, the test host's pushes and the
// host simulator's push steps).
//
//   record(ordinal, Name, "entry", Record)   a push whose packet decodes into
//                                            Record (event_records.h), by its
//                                            table (event_layouts.h)
//   packet(ordinal, Name, "entry")           a push with no known layout: its
//                                            bytes, for a plug-in that wants them
//
// From Name come the export's function Push<Name>, the handler On<Name>, the
// test host's Push<Name> and the simulator's step push-<name> ("GroupMessage":
// push-group-message). The entry is the export's name (GBK in the DLL), the
// ordinal its place in the export table. Adding a push is one row here, its
// record with its table, and its handler in a plug-in.
//
// No includes: the build also runs this list through the preprocessor alone
// to write the export tables (cmake/nerevo_plugin.cmake).
#pragma once

#define NEREVO_EVENT_PUSHES(record, packet)                        \
  record(5, FriendEvent, "_推送好友事件", FriendEvent)             \
  record(6, FriendMessage, "_推送好友消息", FriendMessageEvent)    \
  record(7, TempMessage, "_推送临时消息", TempMessageEvent)        \
  packet(8, ChannelMessage, "_推送频道消息")                       \
  record(9, GroupEvent, "_推送群聊事件", GroupEvent)               \
  record(10, GroupMessage, "_推送群聊消息", GroupMessageEvent)     \
  record(11, SelfEvent, "_推送自身事件", SelfEvent)
