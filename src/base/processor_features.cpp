#include "base/processor_features.h"

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>

namespace {

__attribute__((target("xsave"))) uint64_t ReadXcr0() { return __builtin_ia32_xgetbv(0); }

}  // namespace

ProcessorFeatures ProbeProcessor() {
  ProcessorFeatures features;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
  features.sse2 = (edx >> 26) & 1;
  features.ssse3 = (ecx >> 9) & 1;
  features.sse42 = (ecx >> 20) & 1;
  features.popcnt = (ecx >> 23) & 1;
  const bool osxsave = (ecx >> 27) & 1;
  const bool avx = (ecx >> 28) & 1;
  unsigned ebx7 = 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx7, &ecx, &edx) && osxsave && avx && ((ebx7 >> 5) & 1)) {
    const uint64_t xcr0 = ReadXcr0();
    features.avx2 = (xcr0 & 0x6) == 0x6;
  }
  return features;
}

#else

ProcessorFeatures ProbeProcessor() { return {}; }

#endif

const ProcessorFeatures& ThisProcessor() {
  static const ProcessorFeatures features = ProbeProcessor();
  return features;
}

// Probed as the module starts, before any code of it can run a wide form.
ProcessorFeatures processor_detail::usable = ThisProcessor();

void OverrideProcessorFeaturesForTest(const ProcessorFeatures& features) {
  const ProcessorFeatures& probed = ThisProcessor();
  processor_detail::usable.sse2 = features.sse2 && probed.sse2;
  processor_detail::usable.ssse3 = features.ssse3 && probed.ssse3;
  processor_detail::usable.sse42 = features.sse42 && probed.sse42;
  processor_detail::usable.popcnt = features.popcnt && probed.popcnt;
  processor_detail::usable.avx2 = features.avx2 && probed.avx2;
}

void RestoreProcessorFeaturesForTest() { processor_detail::usable = ThisProcessor(); }
