// The threads of this process, from a Toolhelp snapshot: the one thread count
// that works under Wine as well as on Windows.
#pragma once

#include <windows.h>

#include <vector>

// Identifiers of this process's threads; empty when no snapshot can be taken.
std::vector<DWORD> OwnThreadIds();

// How many threads this process has; -1 when no snapshot can be taken.
int CountOwnThreads();
