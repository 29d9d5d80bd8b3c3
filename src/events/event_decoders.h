// Decoding of the host's event pushes: hex text in, event record out, field
// by field as the record's table lays its packet out (event_layouts.h).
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

#include <cstddef>
#include <string_view>

#include "base/bytes.h"
#include "events/event_records.h"
#include "events/push_scratch.h"

// The record of a push, for every record of the push list
// (event_push_list.h): DecodeEvent<GroupMessageEvent>(hex).
template <typename Record>
Record DecodeEvent(const GbkText& hex);
// The same on text where it lies (the size bytes at hex; the host's own text,
// for the push entries): nothing is copied first.
template <typename Record>
Record DecodeEvent(const char* hex, size_t size);

// The same into storage kept from push to push (push_scratch.h): the bytes go
// into the scratch's block and the record is the scratch's own of that kind,
// every field overwritten, its texts keeping their blocks; it stays valid
// until the scratch's next use. A push of a size seen before allocates
// nothing. Throws std::bad_alloc when the block cannot be had. For every
// record of the push list, as above.
template <typename Record>
const Record& DecodeInto(std::string_view hex, PushScratch& scratch);
