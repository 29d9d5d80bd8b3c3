// The source file and line of an address in a plug-in DLL, from the DWARF
// line tables its build left in it (GCC's -g), or in the separate debug file
// its .gnu_debuglink section names (found beside the DLL or in .debug/ there,
// as objcopy --only-keep-debug and --add-gnu-debuglink make it).
//
// Portable: it reads the files as bytes. The line tables of DWARF versions 2
// to 5 (32-bit form) are read; anything else in a file is left alone, and
// bytes that do not fit end the search with nothing found, never a read
// beyond them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct SourceLine {
  std::string file;   // as the compiler recorded it: absolute where it gave a folder
  uint32_t line = 0;  // 0: not found
};

// What a DLL file says about one of its addresses, `rva` bytes from its load
// address.
struct ImageLookup {
  bool read = false;        // the file could be read as a 32-bit image
  uint32_t image_base = 0;  // the address it was linked for: rva + image_base is what addr2line takes
  uint32_t image_size = 0;  // its size once loaded, and
  uint32_t time_stamp = 0;  // its link time: together they tell it from another module
  bool has_lines = false;   // line tables were found (in the DLL or its debug file)
  std::string debug_file;   // the debug file that held them, when not the DLL
  SourceLine source;        // source.line == 0: none covers the address
};

ImageLookup LookUpAddress(const std::string& dll_path, uint32_t rva);

// The line-table part, for the bytes of a .debug_line section (and of
// .debug_line_str, which version 5 names files in): the row covering
// `address`, an address as the image was linked (image base + rva).
SourceLine FindInLineTables(std::string_view debug_line, std::string_view line_strings, std::string_view strings,
                            uint64_t address);
