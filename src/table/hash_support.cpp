/*
 * Fills the one process-wide HashSupport record from the processor's features and the platform's
 * heap entry points on the first InitHashSupport call; later calls return the same record.
 * ChooseForms sets the flags and the comparison together, so has_sse2 and bytes_equal agree. Both
 * test functions initialise first, so a later first call cannot undo their choice.
 */
#include "table/hash_support.h"

#include "base/text_length_forms.h"
#include "table/hash_functions.h"

namespace hash_support_detail {
HashSupport state;
}

namespace {

HashSupport& g_support = hash_support_detail::state;
bool g_done = false;

void ChooseForms(const ProcessorFeatures& features) {
  g_support.has_sse2 = features.sse2;
  g_support.has_sse42 = features.sse42;
  g_support.has_avx2 = features.avx2;
  g_support.bytes_equal = features.sse2 ? table_hash::BytesEqualSse2 : table_hash::BytesEqualWords;
}

}  // namespace

const HashSupport& InitHashSupport() {
  if (!g_done) {
    ChooseForms(ThisProcessor());
    g_support.entry_points = table_platform::FindHeapEntryPoints();
    g_done = true;
  }
  return g_support;
}

void OverrideProcessorFeaturesForTest(const ProcessorFeatures& features) {
  InitHashSupport();
  const ProcessorFeatures& probed = ThisProcessor();
  // A feature stays on only when it is both asked for and probed, so a test cannot select
  // instructions that would fault here.
  ProcessorFeatures allowed;
  allowed.sse2 = features.sse2 && probed.sse2;
  allowed.ssse3 = features.ssse3 && probed.ssse3;
  allowed.sse42 = features.sse42 && probed.sse42;
  allowed.avx2 = features.avx2 && probed.avx2;
  ChooseForms(allowed);
  text_length_forms::Choose(allowed);
}

void RestoreProcessorFeaturesForTest() {
  InitHashSupport();
  ChooseForms(ThisProcessor());
  text_length_forms::Choose(ThisProcessor());
}
