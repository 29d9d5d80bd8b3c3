// Helpers of the table tests: reference forms of the hashes, a process-wide
// feature override for the duration of a scope, memory that ends right before
// an inaccessible page, and insertion results by name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "base/processor_features.h"
#include "guarded_page.h"
#include "table/hash_table.h"

// Insertion results by name in the tests' failure messages.
inline void PrintTo(SetResult result, std::ostream* out) {
  static const char* const kNames[] = {"kRefused", "kAdded", "kReplaced", "kKept"};
  const auto code = static_cast<uint32_t>(result);
  *out << (code < 4 ? kNames[code] : "SetResult(?)");
}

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
    ProcessorFeatures f;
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

// Memory that ends right before an inaccessible page (guarded_page.h).
using ::GuardedPage;

}  // namespace table_test
