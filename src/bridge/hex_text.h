// Hex text: the text form of every byte buffer that crosses to the host.
//
// Canonical form of n bytes: empty for n = 0, otherwise 3n - 1 characters: two
// upper-case hexadecimal digits per byte, high nibble first, one space (0x20)
// between pairs and none at either end. "00 1F A0 FF" is the bytes 00 1F A0 FF.
//
// Decoding is lenient and never fails. Spaces and full-width spaces (A1 A1)
// are removed, stepping over two-byte characters whole (a byte of 0x80 or more
// and the byte after it); then CR LF pairs are removed. The cleaning runs
// twice, so that CR CR LF LF disappears too. An odd cleaned length decodes to
// the empty buffer; a byte that is not a hex digit counts as 0.
//
// Speed: the host's canonical text is decoded as it is checked, 16 groups of
// "XY " at a time where the processor has SSSE3, 32 with AVX2 (the widest
// the usable processor features allow, asked at each call), and a group at a
// time otherwise; any other text takes one pass that cleans and decodes
// together. The overloads that write into the
// caller's memory need no fresh block at all. Every path gives the same
// result (hex_text_paths.h names them for the tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/bytes.h"
#include "base/gbk_text.h"

// The decoder's variant of the GBK rule (base/gbk_text.h), for the text it
// cleans: every byte 0x80 or above begins a double-byte character and takes
// the byte after it along, whatever that is; only a text's last byte stands
// alone.
inline constexpr GbkRule kHexCleaningRule{0x80, 0xFF, true};

// Characters in the canonical text of `size` bytes.
constexpr size_t HexTextLength(size_t size) { return size == 0 ? 0 : 3 * size - 1; }
// The most bytes a text of `length` characters can decode to.
constexpr size_t HexBytesBound(size_t length) { return length / 2; }

GbkText BytesToHexText(const uint8_t* data, size_t size);
inline GbkText BytesToHexText(const ByteBuffer& bytes) { return BytesToHexText(bytes.data(), bytes.size()); }
// Writes the HexTextLength(size) characters to `out`, with no terminator.
void BytesToHexText(const uint8_t* data, size_t size, char* out);
// Into a text the caller keeps: its block is reused when large enough.
void BytesToHexText(const uint8_t* data, size_t size, GbkText& out);

ByteBuffer HexTextToBytes(std::string_view text);
// Writes to `out`, which has room for HexBytesBound(text.size()) bytes, and
// returns the byte count.
size_t HexTextToBytes(std::string_view text, uint8_t* out);
// Into a buffer the caller keeps: its block is reused when large enough.
void HexTextToBytes(std::string_view text, ByteBuffer& out);

// The hex text of a run of bytes, NUL-terminated, for handing to the host.
// Short texts live inside the object, so the usual host call allocates
// nothing for it.
class HexTextOf {
 public:
  HexTextOf(const uint8_t* data, size_t size);
  HexTextOf(const HexTextOf&) = delete;
  HexTextOf& operator=(const HexTextOf&) = delete;

  const char* c_str() const { return text_; }
  size_t size() const { return size_; }

 private:
  static constexpr size_t kInline = 1024;
  char inline_[kInline];
  GbkText long_;
  const char* text_;
  size_t size_;
};
