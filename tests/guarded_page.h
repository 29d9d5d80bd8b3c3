// Memory that ends right before an inaccessible page, for checking that a
// scan or comparison reads nothing past the end of its run.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

// Two committed pages of which the second is made inaccessible: bytes placed
// with End() end at the last byte of the first page.
class GuardedPage {
 public:
  GuardedPage() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    page_ = info.dwPageSize;
    base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
  }
  ~GuardedPage() { VirtualFree(base_, 0, MEM_RELEASE); }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;

  size_t page_size() const { return page_; }
  // Copies size bytes so that they end at the last accessible byte.
  uint8_t* End(const void* bytes, size_t size) {
    uint8_t* at = base_ + page_ - size;
    std::memcpy(at, bytes, size);
    return at;
  }

 private:
  size_t page_ = 4096;
  uint8_t* base_ = nullptr;
};
