// The forms of TextLength (text_length.h), which takes the widest one that
// UsableFeatures allows; the tests compare them.
//
// The wide forms read whole aligned blocks, so they never touch a page the
// text does not; some bytes of a block may lie before the text or after its
// 0 byte. Each form needs a non-null text.
#pragma once

#include <cstdint>

namespace text_length_forms {

uint32_t Avx2(const char* text);   // only where the processor has AVX2
uint32_t Sse2(const char* text);   // only where the processor has SSE2
uint32_t Words(const char* text);  // any processor
uint32_t Bytes(const char* text);  // the definition, byte by byte

}  // namespace text_length_forms
