// The forms of TextLength (text_length.h), for the tests that compare them
// and for running a process as if the processor had fewer features.
//
// The wide forms read whole aligned blocks, so they never touch a page the
// text does not; some bytes of a block may lie before the text or after its
// 0 byte. Each form needs a non-null text.
#pragma once

#include <cstdint>

#include "base/processor_features.h"

namespace text_length_forms {

uint32_t Avx2(const char* text);   // only where the processor has AVX2
uint32_t Sse2(const char* text);   // only where the processor has SSE2
uint32_t Words(const char* text);  // any processor
uint32_t Bytes(const char* text);  // the definition, byte by byte

// From now on TextLength takes the widest form that both `features` and the
// processor allow.
void Choose(const ProcessorFeatures& features);

}  // namespace text_length_forms
