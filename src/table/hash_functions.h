// The table's hash functions and byte scans, in every form the processor may
// offer. HashTable picks one form per process (hash_support.h); each wide form
// gives exactly the result of its byte-by-byte definition.
//
//   CRC-32C: Castagnoli polynomial (reflected 0x82F63B78), from 0, no final
//            inversion: what the SSE4.2 CRC32 instruction accumulates. Whole
//            4-byte words go through one instruction each, the rest byte by byte.
//   Multiply: h = h * 31 + byte (unsigned), modulo 2^32, from 0.
//
// Text length scans never fault past the end of a text: wide loads are aligned
// to their own width, so they never cross into a page the text does not touch.
#pragma once

#include <cstddef>
#include <cstdint>

namespace table_hash {

uint32_t Crc32c(const void* data, size_t size);
uint32_t Crc32cByte(uint32_t crc, uint8_t byte);
uint32_t Crc32cLong(uint64_t key);

uint32_t Multiply31(const void* data, size_t size);
inline uint32_t Multiply31Byte(uint32_t h, uint8_t byte) { return h * 31u + byte; }
uint32_t Multiply31Long(uint64_t key);

// Bytes before the first 0 byte (text must not be null).
uint32_t TextLengthAvx2(const char* text);
uint32_t TextLengthSse2(const char* text);
uint32_t TextLengthWords(const char* text);
uint32_t TextLengthBytes(const char* text);

// Equality of two runs of size bytes (neither null): 16, 8, 4, then 1 byte at
// a time; the word form does without SSE2.
bool BytesEqualSse2(const void* a, const void* b, size_t size);
bool BytesEqualWords(const void* a, const void* b, size_t size);

}  // namespace table_hash
