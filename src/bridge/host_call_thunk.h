// The one place where the plug-in calls a host function by address.
//
// A host function takes its 32-bit arguments on the stack, pushed last to
// first. The host may have written it in the C convention (the caller removes
// the arguments) or in the standard Windows one (the callee removes them); the
// caller cannot know which, so CallHostEntry keeps its own stack pointer in a
// register the callee must preserve (ESI) and restores it after the call. A
// callee that removes more or fewer bytes than it was given leaves the
// caller's stack intact either way.
#pragma once

#include <cstdint>

// Calls the function at `entry` with `count` arguments, args[0] first, and
// returns what it left in EAX. The stack is 16-byte aligned at the call.
extern "C" uint32_t CallHostEntry(uint32_t entry, const uint32_t* args, uint32_t count);
