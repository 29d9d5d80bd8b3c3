// The processor's instruction-set features, for the code that has a wide form
// of a loop beside its plain one (the text length scan, the table's hashes and
// comparisons, the hex codec): the one place where such code learns which
// form it may take. Read with CPUID and XGETBV, which every x86 build has;
// elsewhere every feature is absent and the plain forms run.
#pragma once

struct ProcessorFeatures {
  bool sse2 = false;
  bool ssse3 = false;
  bool sse42 = false;
  bool popcnt = false;
  bool avx2 = false;  // only when the system saves the AVX registers too
};

// CPUID leaf 1 (SSE2: EDX bit 26; SSSE3: ECX bit 9; SSE4.2: ECX bit 20;
// POPCNT: ECX bit 23) and, for AVX2, OSXSAVE and AVX (leaf 1 ECX bits 27,
// 28), leaf 7 EBX bit 5, and XGETBV(0) bits 1-2.
ProcessorFeatures ProbeProcessor();

// ProbeProcessor's answer, probed once per process: what the processor has
// (the forms that can run here, for the tests that compare them).
const ProcessorFeatures& ThisProcessor();

// The features the wide forms may use: ThisProcessor's, or fewer while a test
// narrows them. Every code with a wide form chooses by these when it runs (a
// table when it is set up, since its hash form is its own for its life), so
// the one override below reaches them all.
namespace processor_detail {
extern ProcessorFeatures usable;
}
inline const ProcessorFeatures& UsableFeatures() { return processor_detail::usable; }

// For tests and benchmarks: run this process as if the processor had only the
// given features (they cannot add what the processor lacks). Restore puts
// ThisProcessor's back. Not while other threads run wide forms.
void OverrideProcessorFeaturesForTest(const ProcessorFeatures& features);
void RestoreProcessorFeaturesForTest();
