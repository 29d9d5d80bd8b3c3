// Process-wide state of the hash table, computed once by InitHashSupport (the
// first HashTable set-up runs it; a plain done flag guards it, since it first
// runs during the program's single-threaded start-up): the processor's SSE2,
// SSE4.2 and AVX2 flags, the heap entry points found by name, and the form of
// the byte comparison chosen from the flags. Text lengths are TextLength's
// (base/text_length.h), which chooses its own form from the same processor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/processor_features.h"
#include "table/table_platform.h"

struct HashSupport {
  bool has_sse2 = false;
  bool has_sse42 = false;
  bool has_avx2 = false;
  table_platform::HeapEntryPoints entry_points;
  bool (*bytes_equal)(const void* a, const void* b, size_t size) = nullptr;
};

const HashSupport& InitHashSupport();

namespace hash_support_detail {
extern HashSupport state;
}
// The state once InitHashSupport has run, as it has for every set-up table.
inline const HashSupport& ReadyHashSupport() { return hash_support_detail::state; }

// For tests: run this process as if the processor had only the given
// features (they cannot add what the processor lacks); tables set up
// afterwards take their hash form from it, and TextLength its scan. Restore
// puts the probed flags back.
void OverrideProcessorFeaturesForTest(const ProcessorFeatures& features);
void RestoreProcessorFeaturesForTest();
