/*
 * Walks a fresh thread snapshot on each call and passes the identifiers that belong to this
 * process to a callback, which either collects or counts them.
 */
#include "win/process_threads.h"

#include <tlhelp32.h>

#include "win/unique_handle.h"

namespace {

// Runs `seen` for each thread of this process; false when no snapshot exists.
template <class Seen>
bool ForEachOwnThread(Seen seen) {
  const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return false;
  const DWORD self = GetCurrentProcessId();
  THREADENTRY32 entry{};
  // Thread32First fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL ok = Thread32First(snapshot.Get(), &entry); ok; ok = Thread32Next(snapshot.Get(), &entry)) {
    // TH32CS_SNAPTHREAD ignores the process argument, so threads of other processes arrive here
    // too.
    if (entry.th32OwnerProcessID == self) seen(entry.th32ThreadID);
  }
  return true;
}

}  // namespace

std::vector<DWORD> OwnThreadIds() {
  std::vector<DWORD> ids;
  ForEachOwnThread([&](DWORD id) { ids.push_back(id); });
  return ids;
}

int CountOwnThreads() {
  int n = 0;
  return ForEachOwnThread([&](DWORD) { ++n; }) ? n : -1;
}
