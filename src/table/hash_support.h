// Process-wide state of the hash table, computed once by InitHashSupport (the
// first HashTable set-up runs it; a plain done flag guards it, since it first
// runs during the program's single-threaded start-up): the processor's SSE2,
// SSE4.2 and AVX2 flags, the heap entry points found by name, and the forms of
// the text scan and byte comparison chosen from the flags.
#pragma once

#include <cstddef>
#include <cstdint>

#include "table/table_platform.h"

struct HashSupport {
  bool has_sse2 = false;
  bool has_sse42 = false;
  bool has_avx2 = false;
  table_platform::HeapEntryPoints entry_points;
  uint32_t (*text_length)(const char* text) = nullptr;
  bool (*bytes_equal)(const void* a, const void* b, size_t size) = nullptr;
};

const HashSupport& InitHashSupport();

// For tests: run this process as if the processor had only the given
// features (they cannot add what the processor lacks); tables set up
// afterwards take their hash form from it. Restore puts the probed flags back.
void OverrideProcessorFeaturesForTest(const table_platform::ProcessorFeatures& features);
void RestoreProcessorFeaturesForTest();
