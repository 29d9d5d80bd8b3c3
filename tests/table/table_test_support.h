// Helpers of the table tests: reference forms of the hashes, a process-wide
// feature override for the duration of a scope, and memory that ends right
// before an inaccessible page.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "table/hash_support.h"
#include "table/table_platform.h"

namespace table_test {

// CRC-32C bit by bit: reflected 0x82F63B78, from 0, no final inversion.
inline uint32_t ReferenceCrc32c(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0x82F63B78u & (0u - (crc & 1)));
  }
  return crc;
}

inline uint32_t ReferenceMultiply31(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t h = 0;
  for (size_t i = 0; i < size; ++i) h = h * 31 + p[i];
  return h;
}

// Runs the scope as if the processor had only the given features.
class ScopedFeatures {
 public:
  explicit ScopedFeatures(bool sse2, bool sse42, bool avx2) {
    table_platform::ProcessorFeatures f;
    f.sse2 = sse2;
    f.sse42 = sse42;
    f.avx2 = avx2;
    OverrideProcessorFeaturesForTest(f);
  }
  ~ScopedFeatures() { RestoreProcessorFeaturesForTest(); }
  ScopedFeatures(const ScopedFeatures&) = delete;
  ScopedFeatures& operator=(const ScopedFeatures&) = delete;
};

// The two hash forms a table can be set up with.
enum class HashForm { kCrc, kMultiply };
inline const char* Name(HashForm form) { return form == HashForm::kCrc ? "Crc" : "Multiply"; }

// Tables set up inside the scope use the given hash form.
class ScopedHashForm : public ScopedFeatures {
 public:
  explicit ScopedHashForm(HashForm form) : ScopedFeatures(true, form == HashForm::kCrc, true) {}
};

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

}  // namespace table_test
