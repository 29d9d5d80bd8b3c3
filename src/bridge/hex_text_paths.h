// The hex codec's paths, each on its own, for the tests, fuzz targets and
// benchmarks that compare them; the functions of hex_text.h take the
// processor's best. Internal to the codec and its checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hex_paths {

// Whether the processor offers the SSSE3 path.
bool HaveSsse3();
// Whether it offers the AVX2 path: AVX2 the system lets programs use, POPCNT
// and SSSE3.
bool HaveAvx2();

// HexTextToBytes(text, out) on one path: out has room for
// HexBytesBound(text.size()) bytes; returns the byte count.
size_t DecodeScalar(std::string_view text, uint8_t* out);
size_t DecodeSsse3(std::string_view text, uint8_t* out);  // only when HaveSsse3()
size_t DecodeAvx2(std::string_view text, uint8_t* out);   // only when HaveAvx2()

// BytesToHexText(data, size, out) on one path.
void EncodeScalar(const uint8_t* data, size_t size, char* out);
void EncodeSsse3(const uint8_t* data, size_t size, char* out);  // only when HaveSsse3()

}  // namespace hex_paths
