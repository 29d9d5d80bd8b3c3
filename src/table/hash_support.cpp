#include "table/hash_support.h"

#include "table/hash_functions.h"

namespace {

HashSupport g_support;
bool g_done = false;
table_platform::ProcessorFeatures g_probed;

void ChooseForms(const table_platform::ProcessorFeatures& features) {
  g_support.has_sse2 = features.sse2;
  g_support.has_sse42 = features.sse42;
  g_support.has_avx2 = features.avx2;
  g_support.text_length = features.avx2   ? table_hash::TextLengthAvx2
                          : features.sse2 ? table_hash::TextLengthSse2
                                          : table_hash::TextLengthWords;
  g_support.bytes_equal = features.sse2 ? table_hash::BytesEqualSse2 : table_hash::BytesEqualWords;
}

}  // namespace

const HashSupport& InitHashSupport() {
  if (!g_done) {
    g_probed = table_platform::ProbeProcessor();
    ChooseForms(g_probed);
    g_support.entry_points = table_platform::FindHeapEntryPoints();
    g_done = true;
  }
  return g_support;
}

void OverrideProcessorFeaturesForTest(const table_platform::ProcessorFeatures& features) {
  InitHashSupport();
  table_platform::ProcessorFeatures allowed;
  allowed.sse2 = features.sse2 && g_probed.sse2;
  allowed.sse42 = features.sse42 && g_probed.sse42;
  allowed.avx2 = features.avx2 && g_probed.avx2;
  ChooseForms(allowed);
}

void RestoreProcessorFeaturesForTest() {
  InitHashSupport();
  ChooseForms(g_probed);
}
