// The processor's instruction-set features, for the code that has a wide form
// of a loop beside its plain one (the text length scan, the table's hashes and
// comparisons, the hex codec). Read with CPUID and XGETBV, which every x86
// build has; elsewhere every feature is absent and the plain forms run.
#pragma once

struct ProcessorFeatures {
  bool sse2 = false;
  bool ssse3 = false;
  bool sse42 = false;
  bool avx2 = false;  // only when the system saves the AVX registers too
};

// CPUID leaf 1 (SSE2: EDX bit 26; SSSE3: ECX bit 9; SSE4.2: ECX bit 20) and,
// for AVX2, OSXSAVE and AVX (leaf 1 ECX bits 27, 28), leaf 7 EBX bit 5, and
// XGETBV(0) bits 1-2.
ProcessorFeatures ProbeProcessor();

// ProbeProcessor's answer, probed once per process.
const ProcessorFeatures& ThisProcessor();
