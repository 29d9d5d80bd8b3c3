// SrwLock: a lock that needs no set-up, allocates nothing and cannot fail, for
// code that the host calls (std::mutex may throw). Use it with
// std::lock_guard; it is not recursive.
#pragma once

#include <windows.h>

class SrwLock {
 public:
  SrwLock() = default;
  SrwLock(const SrwLock&) = delete;
  SrwLock& operator=(const SrwLock&) = delete;
  void lock() noexcept { AcquireSRWLockExclusive(&lock_); }
  void unlock() noexcept { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};
